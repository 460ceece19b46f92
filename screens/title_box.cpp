/*
 * Paints in layers: a black clear, the blue frame, then the red banner over the finished top edge,
 * so the order of the steps matters.
 */
#include "screens/title_box.h"

#include <string>

namespace {

std::string repeated(std::string_view glyph, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += glyph;
    return text;
}

}  // namespace

void drawTitleBox(Screen& screen, std::string_view banner) {
    // Column 80 keeps this black, as the frame is 1 + 77 + 1 = 79 cells wide.
    setColours(screen, 0, 0);
    clearScreen(screen);
    setColours(screen, 1, 15);
    moveCursor(screen, 1, 1);
    writeText(screen, "┌" + repeated("─", 77) + "┐");
    const std::string side = "│" + std::string(77, ' ') + "│";
    for (int row = 2; row <= 24; ++row) {
        moveCursor(screen, row, 1);
        writeText(screen, side);
    }
    moveCursor(screen, 25, 1);
    writeText(screen, "└" + repeated("─", 77) + "┘");
    setColours(screen, 4, 15);
    moveCursor(screen, 1, 9);
    writeText(screen, banner);
    writeLineEnd(screen);
}
