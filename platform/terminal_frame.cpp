#include "platform/terminal_frame.h"

#include <algorithm>
#include <cstdint>

namespace {

// The 16 colours of the text palette in the terminal's ANSI order (the colour
// numbers of the PC screen count blue as 1 and red as 4, ANSI the other way round).
constexpr int kAnsiOfColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The exact colours of the PC text screen, for terminals with 24-bit colour.
constexpr std::uint32_t kColourRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void appendNumber(std::string& out, unsigned value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        out += digits[--count];
}

void appendCursorMove(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, static_cast<unsigned>(row));
    out += ';';
    appendNumber(out, static_cast<unsigned>(column));
    out += 'H';
}

void appendRgb(std::string& out, std::uint32_t rgb) {
    appendNumber(out, rgb >> 16);
    out += ';';
    appendNumber(out, (rgb >> 8) & 0xFF);
    out += ';';
    appendNumber(out, rgb & 0xFF);
}

// One SGR that sets both colours, so nothing left from an earlier cell matters.
void appendColours(std::string& out, int foreground, int background, ColourMode mode) {
    out += "\x1b[";
    if (mode == ColourMode::kTrueColour) {
        out += "38;2;";
        appendRgb(out, kColourRgb[foreground]);
        out += ";48;2;";
        appendRgb(out, kColourRgb[background]);
    } else {
        // Foregrounds 8 to 15 are the bright colours.
        appendNumber(
            out, static_cast<unsigned>((foreground < 8 ? 30 : 90) + kAnsiOfColour[foreground & 7]));
        out += ';';
        appendNumber(out, static_cast<unsigned>(40 + kAnsiOfColour[background]));
    }
    out += 'm';
}

constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";

// The cursor after the cells: shown at the model's cursor, or hidden. Sent only where
// the terminal's cursor differs: the cells sent have moved it, or it was hidden, or it
// stood elsewhere. A cursor hidden already is left alone.
void appendCursor(std::string& out, const Screen* shown, const Screen& screen, bool cellsSent) {
    if (!screen.cursorShown) {
        if (shown != nullptr && shown->cursorShown) out += kHideCursor;
        return;
    }
    const bool wasShown = shown != nullptr && shown->cursorShown;
    if (cellsSent || !wasShown || shown->row != screen.row || shown->column != screen.column) {
        appendCursorMove(out, screen.row, screen.column);
    }
    // After the move, so that it never shows at the wrong place for a moment.
    if (!wasShown) out += kShowCursor;
}

}  // namespace

void appendFrame(std::string& out, const Screen* shown, const Screen& screen, ColourMode mode) {
    const bool everything = shown == nullptr;
    if (everything) {
        out += "\x1b[0m\x1b[2J";  // also clears what lies outside 80 x 25
        // Nothing is known of the terminal's cursor either: hidden while the cells are
        // drawn, and shown after them only where the model shows it.
        out += kHideCursor;
    }
    bool cellsSent = false;
    int nextRow = 0;     // where the terminal's cursor stands after the last glyph sent
    int nextColumn = 0;  // (column 81: past the row's end, so a new row always moves)
    int foreground = -1;
    int background = -1;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const std::size_t at =
                static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
            const Cell& cell = screen.cells[at];
            if (!everything && cell == shown->cells[at]) continue;
            if (row != nextRow || column != nextColumn) appendCursorMove(out, row, column);
            const int cellForeground = cell.foreground & 15;
            const int cellBackground = cell.background & 7;
            if (cellForeground != foreground || cellBackground != background) {
                foreground = cellForeground;
                background = cellBackground;
                appendColours(out, foreground, background, mode);
            }
            // Codes 0-31 and 127 come out as their pictures: no byte of a file or a
            // setting reaches the terminal as a control.
            appendUtf8(out, unicodeOf(cell.character));
            cellsSent = true;
            // The last cell of row 25 leaves the cursor waiting at the edge; no line
            // end or further glyph follows it, so the terminal never scrolls.
            nextRow = row;
            nextColumn = column + 1;
        }
    }
    appendCursor(out, shown, screen, cellsSent);
}

void appendSizeNotice(std::string& out, int rows, int columns) {
    std::string notice = "This screen needs at least 80 x 25 cells (now ";
    appendNumber(notice, static_cast<unsigned>(columns));
    notice += " x ";
    appendNumber(notice, static_cast<unsigned>(rows));
    notice += ')';
    // Cut to one line, so even a one-row terminal never scrolls.
    notice.resize(std::min(notice.size(), static_cast<std::size_t>(columns)));
    out += "\x1b[0m\x1b[2J\x1b[1;1H";
    out += notice;
    // No field of the screen is there to type into.
    out += kHideCursor;
}
