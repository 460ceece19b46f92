#include "plot/plot_window.h"

#include <string>

#include "screens/window_frame.h"
#include "platform/number_text.h"

namespace {

void askExitQuestion(Screen& screen) {
    setColours(screen, 15, 4);
    writeAt(screen, 18, 40, "╔══════════ Verify ══════════╗");
    writeAt(screen, 19, 40, "║                            ║");
    writeAt(screen, 20, 40, "╚════════════════════════════╝");
    setColours(screen, 14, 4);
    writeAt(screen, 19, 45, "Exit Ploting ?(Y/S/N)");
    setColours(screen, 0, 0);
    writeAt(screen, 19, 70, " ");
    writeAt(screen, 20, 70, " ");
    writeAt(screen, 21, 41, std::string(30, ' '));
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
    writeAt(screen, 16, 8, "Ploting X:       mils");
    writeAt(screen, 17, 16, "Y:       mils");
    writeLineEnd(screen);
}

OperatorAnswer operatorCheck(Console& console, PlotState& state, double progress) {
    Screen& screen = console.screen;
    moveCursor(screen, 6, 19);
    writeBytes(screen, screenNumber(progress) + "%");
    if (pollKey(console) == "\x1b") state.stopRequested = 1;
    if (state.stopRequested != 1 || state.shutterOpen != 0) return OperatorAnswer::kGoOn;

    askExitQuestion(screen);
    const Key answer = waitKey(console);
    setColours(screen, 1, 7);
    for (int row = 18; row <= 21; ++row)
        writeAt(screen, row, 40, std::string(31, ' '));
    if (answer == "Y" || answer == "y") {
        setColours(screen, 15, 0);
        clearScreen(screen);
        return OperatorAnswer::kEndProgram;
    }
    if (answer == "S" || answer == "s") return OperatorAnswer::kSkipToEnd;
    state.stopRequested = 0;
    return OperatorAnswer::kGoOn;
}
