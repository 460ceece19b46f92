/*
 * Keeps the 80 by 25 text screen in memory and converts between UTF-8 and code page 437. UTF-8
 * text is decoded to code points, looked up by glyph in a 256-entry table and reduced to one byte
 * per character, and those bytes are stored as cells in the current colours at the cursor. The
 * cursor and the colours live in the Screen passed in, so colours and position must be set before
 * the writing they apply to. Positions given by callers are clamped, which keeps the cell index
 * inside the array.
 */
#include "platform/screen.h"

#include <algorithm>

namespace {

// Unicode glyphs of code page 437, by code.
constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

int index(int row, int column) {
    // Row-major and from 0: (1, 1) is cell 0, (2, 1) is cell 80 and (25, 80) is cell 1999. Nothing
    // is checked here, so row and column must already be within the screen.
    return (row - 1) * kScreenColumns + (column - 1);
}

// Decodes one UTF-8 character at `pos`, advancing it; a broken sequence gives U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    // Reads without a bounds check, so `pos` must be below text.size(). At least this one byte is
    // consumed, which is what ends the loop in toCp437.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    // The lead byte tells how many continuation bytes follow; 0x80 to 0xBF is itself a
    // continuation byte and cannot start a character.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 continuation bytes.
    // E2 96 91 starts with 0x2, becomes 0x96 and ends as U+2591.
    char32_t value = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (pos >= text.size()) return 0xFFFD;
        const auto next = static_cast<unsigned char>(text[pos]);
        // `pos` stays on the offending byte, so the next call decodes it as a character of its
        // own: C3 followed by 'x' gives U+FFFD, then 'x'.
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (next & 0x3F);
        ++pos;
    }
    return value;
}

// The code whose glyph is `c`, also among the pictures of codes 1 to 31 and 127; -1
// when the code page has none. Code 0 shows as a blank too, and a blank is code 32.
int codeOfGlyph(char32_t c) {
    // Printable ASCII is its own code. 0x7F is left to the search, which finds nothing, because
    // the table holds U+2302 at 127.
    if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
    const char32_t* found = std::find(std::begin(kCp437) + 1, std::end(kCp437), c);
    return found == std::end(kCp437) ? -1 : static_cast<int>(found - std::begin(kCp437));
}

void putCode(Screen& screen, std::uint8_t code) {
    screen.cells[index(screen.row, screen.column)] = {code, screen.foreground, screen.background};
    // The cursor moves on as soon as column 80 is filled. Text ending exactly there leaves it at
    // column 1 of the next row, and a writeLineEnd after that goes one row further.
    if (screen.column < kScreenColumns) {
        ++screen.column;
    } else if (screen.row < kScreenRows) {
        screen.column = 1;
        ++screen.row;
    }
    // At the last cell of row 25 the cursor stays: the screen never scrolls, and
    // a further character overwrites that cell.
}

}  // namespace

void setColours(Screen& screen, int foreground, int background) {
    // Masking keeps the low bits: foreground 15 stays 15, while background 12 becomes 4.
    screen.foreground = static_cast<std::uint8_t>(foreground & 15);
    screen.background = static_cast<std::uint8_t>(background & 7);
}

void moveCursor(Screen& screen, int row, int column) {
    screen.row = std::clamp(row, 1, kScreenRows);
    screen.column = std::clamp(column, 1, kScreenColumns);
}

void showCursorAt(Screen& screen, int row, int column) {
    moveCursor(screen, row, column);
    screen.cursorShown = true;
}

void hideCursor(Screen& screen) {
    screen.cursorShown = false;
}

void putCell(Screen& screen, int row, int column, Cell cell) {
    screen.cells[index(std::clamp(row, 1, kScreenRows), std::clamp(column, 1, kScreenColumns))] =
        cell;
}

void writeBytes(Screen& screen, std::string_view codes) {
    // Goes through an unsigned byte, since char may be signed and codes from 0x80 up would be
    // negative.
    for (const char c : codes)
        putCode(screen, static_cast<std::uint8_t>(c));
}

void writeText(Screen& screen, std::string_view utf8) {
    writeBytes(screen, toCp437(utf8));
}

void writeAt(Screen& screen, int row, int column, std::string_view utf8) {
    moveCursor(screen, row, column);
    writeText(screen, utf8);
}

void writeLineEnd(Screen& screen) {
    screen.column = 1;
    if (screen.row < kScreenRows) ++screen.row;
}

void clearScreen(Screen& screen) {
    const Cell blank{' ', screen.foreground, screen.background};
    // Fills the first 24 * 80 = 1920 cells; cells 1920 to 1999, row 25, keep their content and
    // colours.
    std::fill(screen.cells.begin(), screen.cells.begin() + (kScreenRows - 1) * kScreenColumns,
              blank);
    screen.row = 1;
    screen.column = 1;
}

Cell cellAt(const Screen& screen, int row, int column) {
    return screen
        .cells[index(std::clamp(row, 1, kScreenRows), std::clamp(column, 1, kScreenColumns))];
}

std::string toCp437(std::string_view utf8) {
    std::string codes;
    // Each decoded character takes at least one byte and yields one code, so the result is never
    // longer than the input.
    codes.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const int code = codeOfGlyph(nextCodePoint(utf8, pos));
        codes += code < 0 ? '?' : static_cast<char>(code);
    }
    return codes;
}

char32_t unicodeOf(std::uint8_t code) {
    return kCp437[code];
}

int cp437CodeOf(std::string_view character) {
    // Must come first, because nextCodePoint reads a byte unconditionally.
    if (character.empty()) return -1;
    std::size_t pos = 0;
    const char32_t c = nextCodePoint(character, pos);
    // Bytes left over mean more than one character, as in "ab", where `pos` stops at 1 of 2.
    if (pos != character.size() || c == 0xFFFD) return -1;
    return codeOfGlyph(c);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+2591 becomes E2 96 91, the reverse of
        // nextCodePoint.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
