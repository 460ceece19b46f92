/*
 * Builds the rows of a window as whole strings, edges included, and puts them on the screen with
 * writeAt, so a later call paints over an earlier one. Only drawShadow sets colours; the other
 * drawing functions use the current ones.
 */
#include "screens/window_frame.h"

std::string repeatGlyph(std::string_view glyph, int count) {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += glyph;
    return text;
}

void drawWindow(Screen& screen, int top, int left, int width, int bottom,
                std::string_view titleRow) {
    const int inner = width - 2;
    writeAt(screen, top, left, "┌" + repeatGlyph("─", inner) + "┐");
    // The title row is not padded here: a shorter one would pull the right edge inwards.
    writeAt(screen, top + 1, left, "│" + std::string(titleRow) + "│");
    writeAt(screen, top + 2, left, "├" + repeatGlyph("─", inner) + "┤");
    for (int row = top + 3; row < bottom; ++row) {
        writeAt(screen, row, left, "│" + std::string(inner, ' ') + "│");
    }
    writeAt(screen, bottom, left, "└" + repeatGlyph("─", inner) + "┘");
}

void drawDoubleBox(Screen& screen, int top, int left, int width, int bottom,
                   std::string_view title) {
    const int inner = width - 2;
    // The cells left for both runs of ═ beside the title and its two blanks. With width 35 and
    // "Verify" that is 33 - 6 - 2 = 25: 12 go right and 13 left. size() counts bytes, so the title
    // needs one byte per cell and at most width - 4 of them.
    const int edge = inner - static_cast<int>(title.size()) - 2;
    const int right = edge / 2;
    writeAt(screen, top, left,
            "╔" + repeatGlyph("═", edge - right) + " " + std::string(title) + " " +
                repeatGlyph("═", right) + "╗");
    for (int row = top + 1; row < bottom; ++row) {
        writeAt(screen, row, left, "║" + std::string(inner, ' ') + "║");
    }
    writeAt(screen, bottom, left, "╚" + repeatGlyph("═", inner) + "╝");
}

void drawShadow(Screen& screen, int top, int left, int width, int bottom) {
    // Black stays set afterwards, so a caller that goes on drawing must choose its colours again.
    setColours(screen, 0, 0);
    for (int row = top + 1; row <= bottom; ++row)
        writeAt(screen, row, left + width, " ");
    writeAt(screen, bottom + 1, left + 1, std::string(width, ' '));
}

void drawDashedRow(Screen& screen, int row, int left, int width) {
    std::string dashes = "  ";
    // For width 12 this stops at 8 cells, and the resize then pads to the 10 between the edges.
    while (static_cast<int>(dashes.size()) < width - 4)
        dashes += "- ";
    dashes.resize(width - 2, ' ');
    writeAt(screen, row, left, "│" + dashes + "│");
}

void clearWindowArea(Screen& screen, int top, int left, int width, int bottom) {
    for (int row = top; row <= bottom + 1; ++row)
        writeAt(screen, row, left, std::string(width + 1, ' '));
}
