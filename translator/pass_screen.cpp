#include "translator/pass_screen.h"

#include <cstdio>
#include <string>

#include "platform/number_text.h"

namespace {

void writeAt(Screen& screen, int row, int column, std::string_view text) {
    moveCursor(screen, row, column);
    writeText(screen, text);
}

}  // namespace

void drawPassPanel(Screen& screen, std::string_view title, int titleColumn, int innerRows) {
    const int bottom = 5 + innerRows;
    setColours(screen, 1, 3);
    writeAt(screen, 2, 3, "┌───────────────────────────┐");
    const int pad = 27 - static_cast<int>(title.size());
    const int left = titleColumn - 4;
    writeAt(screen, 3, 3,
            "│" + std::string(left, ' ') + std::string(title) + std::string(pad - left, ' ') + "│");
    writeAt(screen, 4, 3, "├───────────────────────────┤");
    for (int row = 5; row < bottom; ++row) writeAt(screen, row, 3, "│                           │");
    writeAt(screen, bottom, 3, "└───────────────────────────┘");
    setColours(screen, 0, 0);
    for (int row = 3; row <= bottom + 1; ++row) writeAt(screen, row, 32, " ");
    writeAt(screen, bottom + 1, 4, std::string(29, ' '));
    setColours(screen, 15, 3);
    writeAt(screen, 3, titleColumn, title);
    setColours(screen, 0, 3);
}

void showProgress(Screen& screen, const GerberReader& reader, int row, int column) {
    setColours(screen, 0, 3);
    moveCursor(screen, row, column);
    writeBytes(screen, screenNumber(readerProgress(reader)) + "%");
}

void showDcode(Screen& screen, float dcode, int row, int column) {
    char text[8];
    std::snprintf(text, sizeof text, "D%03d", static_cast<int>(dcode));
    setColours(screen, 0, 3);
    moveCursor(screen, row, column);
    writeBytes(screen, text);
}
