#include "driver/film_loading.h"

#include <algorithm>
#include <cmath>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "screens/window_frame.h"

namespace {

constexpr int kPolledPoints = 10;  // status polls that see a point before it is read back

// The sheet the plot needs along one axis: its extent and offset with 6 cm to spare,
// in whole centimetres, no smaller than 15 and no larger than 45.
int filmCentimetres(float maxMils, float offsetInch) {
    const double inches = static_cast<double>(maxMils) / 1000 + offsetInch;
    const double centimetres = std::floor(inches * 2.54 + 6);
    return static_cast<int>(std::clamp(centimetres, 15.0, 45.0));
}

int filmInches(int centimetres) {
    return static_cast<int>(std::floor(centimetres / 2.54 + 1));
}

void drawFilmWindow(Screen& screen) {
    setColours(screen, 1, 3);
    drawWindow(screen, 2, 3, 33, 11, "  Loading Film And Start Plot  ");
    drawShadow(screen, 2, 3, 33, 11);
    setColours(screen, 15, 3);
    writeAt(screen, 3, 6, "Loading Film And Start Plot");
    setColours(screen, 0, 3);
    writeAt(screen, 5, 5, " Film's Width  :          cm");
    writeAt(screen, 6, 5, "               :        inch");
    writeAt(screen, 7, 5, "        Length :          cm");
    writeAt(screen, 8, 5, "               :        inch");
    writeAt(screen, 9, 5, " Put it at Left Down Corner");
    writeAt(screen, 10, 5, "Strick Ploter's ENTER To Plot");
}

void showSize(Screen& screen, int row, int value) {
    moveCursor(screen, row, 21);
    writeBytes(screen, screenNumber(value));
}

// The badge stays at the bottom right through the plot, so a mirrored film is not
// mistaken for a plain one.
void drawMirrorBadge(Screen& screen) {
    setColours(screen, 15, 4);
    writeAt(screen, 22, 69, "┌────────┐");
    writeAt(screen, 23, 69, "│ Mirror │");
    writeAt(screen, 24, 69, "└────────┘");
    setColours(screen, 14, 4);
    writeAt(screen, 23, 71, "Mirror");
}

// The status bit of value 4: a digitised point is waiting. The status is taken to its
// nearest whole number first, halves to even; a negative one is read in two's
// complement.
bool pointAvailable(float status) {
    const double whole = std::nearbyint(static_cast<double>(status));
    return std::fmod(std::floor(whole / 4), 2) != 0;
}

// The operator enters a point with the plotter's ENTER key once the film lies flat;
// ENTER on the keyboard does as well.
void waitForOperator(KpxContext& context) {
    PlotterLink& link = context.link;
    // An ENTER typed during the pre-scan must not start the plot before the film is in.
    showQuestion(context.console);
    sendCommand(link, "DP;");
    context.console.step = "waiting at the plotter for the film";
    int pointsSeen = 0;
    while (pointsSeen < kPolledPoints) {
        if (pollKey(context.console) == kEnterKey) break;
        sendCommand(link, "OS;");
        if (pointAvailable(readNumber(link))) {
            ++pointsSeen;
        } else if (keysEnded(context.console)) {
            // No ENTER can come from the keyboard any more: a script that has run out
            // of keys ends here instead of polling the plotter for ever.
            throw FatalError(ErrorCode::kKeyboardEnded, "", "", context.console.step);
        }
    }
    // The point itself (X, Y, pen) is of no use; it is read so that no answer is left
    // waiting on the line.
    sendCommand(link, "OD;");
    for (int n = 0; n < 3; ++n)
        readNumber(link);
}

}  // namespace

void loadFilm(KpxContext& context) {
    Screen& screen = context.console.screen;
    const PlotFileEntry& entry = currentEntry(context);
    const int width = filmCentimetres(context.prescanStats.maxX, entry.options[kXOffsetInch]);
    const int length = filmCentimetres(context.prescanStats.maxY, entry.options[kYOffsetInch]);

    drawFilmWindow(screen);
    showSize(screen, 5, width);
    showSize(screen, 6, filmInches(width));
    showSize(screen, 7, length);
    showSize(screen, 8, filmInches(length));
    // Any mirror value moves the head to the right-hand corner, but only 1 says so here.
    if (entry.options[kMirror] == 1) {
        writeAt(screen, 9, 5, " Put it at Right Down Corner");
        drawMirrorBadge(screen);
    }

    if (entry.options[kWaitAtPlotter] == 0) waitForOperator(context);
}
