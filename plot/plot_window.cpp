/*
 * Paints the window's frame and labels once, after which small writers overwrite single fields at
 * fixed cells that must agree with those labels. The current colours belong to the screen and
 * carry over from one writer to the next, so a writer that sets none takes what the last one left.
 * The operator check runs between blocks and keeps an ESC in the plot state until the shutter is
 * closed and the question can be put.
 */
#include "plot/plot_window.h"

#include <string>

#include "platform/number_text.h"
#include "screens/window_frame.h"

namespace {

// The question box and its shadow: (18, 40) to (20, 69), the shadow one cell further.
constexpr int kQuestionTop = 18;
constexpr int kQuestionLeft = 40;
constexpr int kQuestionWidth = 30;
// A row, not a height: with the top at 18 the box has one inner row, 19, which holds the question.
constexpr int kQuestionBottom = 20;

void askExitQuestion(Screen& screen) {
    setColours(screen, 15, 4);
    drawDoubleBox(screen, kQuestionTop, kQuestionLeft, kQuestionWidth, kQuestionBottom, "Verify");
    setColours(screen, 14, 4);
    writeAt(screen, kQuestionTop + 1, kQuestionLeft + 5, "Exit Ploting ?(Y/S/N)");
    drawShadow(screen, kQuestionTop, kQuestionLeft, kQuestionWidth, kQuestionBottom);
}

// A counter of the window, as the drawing steps leave it.
void showCount(Screen& screen, int row, std::int64_t count) {
    setColours(screen, 0, 3);
    moveCursor(screen, row, 19);
    // The conversion to double is exact up to 2^53, far beyond what a float would count.
    writeBytes(screen, screenNumber(static_cast<double>(count)));
    writeLineEnd(screen);
}

}  // namespace

void drawPlotWindow(Screen& screen) {
    setColours(screen, 1, 3);
    drawWindow(screen, 2, 3, 29, 18, "       Photo Ploting       ");
    drawDashedRow(screen, 7, 3, 29);
    drawDashedRow(screen, 13, 3, 29);
    drawShadow(screen, 2, 3, 29, 18);
    setColours(screen, 15, 3);
    writeAt(screen, 3, 11, "Photo Ploting");
    setColours(screen, 0, 3);
    writeAt(screen, 6, 8, "Progress");
    writeAt(screen, 8, 8, "Arcs     :");
    writeAt(screen, 9, 8, "Flash    :");
    writeAt(screen, 10, 8, "Tracks   :");
    writeAt(screen, 12, 8, "State");
    writeAt(screen, 14, 8, "Drift    :");
    writeAt(screen, 15, 8, "Shutter  :");
    // This label and the next are spaced so that columns 18 to 24 stay free before "mils" on both
    // rows; showPosition writes there from column 19.
    writeAt(screen, 16, 8, "Ploting X:       mils");
    writeAt(screen, 17, 16, "Y:       mils");
    writeLineEnd(screen);
}

OperatorAnswer operatorCheck(Console& console, PlotState& state, double progress) {
    Screen& screen = console.screen;
    showProgress(screen, progress);
    if (pollKey(console) == "\x1b") state.stopRequested = 1;
    // An ESC during a stroke is only remembered. If it is taken before block 3 and block 5 closes
    // the shutter, blocks 3 to 5 are still plotted and the question comes before block 6. More
    // ESCs in between set the same flag, so they lead to one question.
    if (state.stopRequested != 1 || state.head.shutterOpen) return OperatorAnswer::kGoOn;

    askExitQuestion(screen);
    console.step = "answering the exit question";
    const Key answer = waitKey(console);
    setColours(screen, 1, 7);
    // Done before the answer is looked at, so the box disappears whichever key was pressed.
    clearWindowArea(screen, kQuestionTop, kQuestionLeft, kQuestionWidth, kQuestionBottom);
    if (answer == "Y" || answer == "y") {
        setColours(screen, 15, 0);
        clearScreen(screen);
        return OperatorAnswer::kEndProgram;
    }
    if (answer == "S" || answer == "s") return OperatorAnswer::kSkipToEnd;
    // Any key other than Y or S resumes the plot. Without this reset the question would return at
    // the next block that finds the shutter closed.
    state.stopRequested = 0;
    return OperatorAnswer::kGoOn;
}

void showProgress(Screen& screen, double progress) {
    moveCursor(screen, 6, 19);
    writeBytes(screen, screenNumber(progress) + "%");
}

// The rows of the three counters are those of the labels "Arcs", "Flash" and "Tracks" painted by
// drawPlotWindow.
void showArcCount(Screen& screen, std::int64_t count) {
    showCount(screen, 8, count);
}

void showFlashCount(Screen& screen, std::int64_t count) {
    showCount(screen, 9, count);
}

void showTrackCount(Screen& screen, std::int64_t count) {
    showCount(screen, 10, count);
}

void showDcode(Screen& screen, float dcode, DcodeForm form) {
    if (form == DcodeForm::kSelecting) {
        moveCursor(screen, 14, 20);
        writeBytes(screen, numberText(dcode) + "  ");
        // The number's text begins with a blank, and the "D" goes into that cell: 10 shows as
        // "D10".
        moveCursor(screen, 14, 20);
        writeBytes(screen, "D");
        return;
    }
    // The zeros ensure there are three characters to cut from the end. For 10 the text is "00 10"
    // and its tail " 10"; for 123 the tail is "123", shown as "D123".
    const std::string text = "00" + numberText(dcode);
    setColours(screen, 0, 3);
    moveCursor(screen, 14, 20);
    writeBytes(screen, "D" + text.substr(text.size() - 3));
}

void showShutter(Screen& screen, bool open) {
    if (!open) setColours(screen, 0, 3);
    moveCursor(screen, 15, 20);
    // Both words fill five cells, so each fully covers the other.
    writeBytes(screen, open ? "Open " : "Close");
}

void showPosition(Screen& screen, float x, float y) {
    setColours(screen, 0, 3);
    moveCursor(screen, 16, 19);
    writeBytes(screen, "      ");
    moveCursor(screen, 17, 19);
    writeBytes(screen, "      ");
    moveCursor(screen, 16, 19);
    writeBytes(screen, screenNumber(x));
    moveCursor(screen, 17, 19);
    writeBytes(screen, screenNumber(y));
}
