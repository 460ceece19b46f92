/*
 * Draws the panel frame that both passes share and overwrites its figures in place at fixed cells.
 * Frame and labels are drawn before a file is read, then the two figure functions run repeatedly
 * on the same PassFigures. A figure without a value is skipped, so its cells stay as the panel
 * left them.
 */
#include "translator/pass_screen.h"

#include <cstdio>
#include <string>

#include "gerber/gerber_pass.h"
#include "platform/number_text.h"
#include "screens/window_frame.h"

namespace {

void showProgress(Screen& screen, const PassFigures& figures) {
    moveCursor(screen, 6, 18);
    writeBytes(screen, screenNumber(passProgress(figures.blockRecord, figures.fileLength)) + "%");
}

// "D" and the code in three digits (D010).
void showDcode(Screen& screen, const PassFigures& figures, int row) {
    if (!figures.dcode) return;
    char text[8];
    std::snprintf(text, sizeof text, "D%03d", static_cast<int>(*figures.dcode));
    moveCursor(screen, row, 19);
    writeBytes(screen, text);
}

// No blanking is needed here: a count only grows while one layer is read, so its new text covers
// the old.
void showCount(Screen& screen, const std::optional<std::int64_t>& count, int row) {
    if (!count) return;
    moveCursor(screen, row, 18);
    writeBytes(screen, screenNumber(static_cast<double>(*count)));
}

void showPosition(Screen& screen, const std::optional<float>& value, int row) {
    if (!value) return;
    moveCursor(screen, row, 18);
    // A coordinate can get shorter: -1 written straight over -1234 would leave its last digits
    // standing.
    writeBytes(screen, "      ");
    moveCursor(screen, row, 18);
    writeBytes(screen, screenNumber(*value));
}

}  // namespace

void drawPassPanel(Screen& screen, std::string_view title, int titleColumn, int innerRows) {
    // Inner rows start at row 5, so 8 of them fill rows 5 to 12 and the edge falls on row 13.
    const int bottom = 5 + innerRows;
    setColours(screen, 1, 3);
    drawWindow(screen, 2, 3, 29, bottom, std::string(27, ' '));
    drawShadow(screen, 2, 3, 29, bottom);
    setColours(screen, 15, 3);
    writeAt(screen, 3, titleColumn, title);
    setColours(screen, 0, 3);
}

void showSearchFigures(Screen& screen, const PassFigures& figures) {
    setColours(screen, 0, 3);
    showProgress(screen, figures);
    showDcode(screen, figures, 7);
}

void showTranslatingFigures(Screen& screen, const PassFigures& figures) {
    setColours(screen, 0, 3);
    showProgress(screen, figures);
    showCount(screen, figures.flashCount, 8);
    showCount(screen, figures.trackCount, 9);
    showDcode(screen, figures, 10);
    showPosition(screen, figures.x, 11);
    showPosition(screen, figures.y, 12);
}
