/*
 * Turns a terminal's byte stream into a grid of cells, with counters and lists for what a grid
 * cannot show. feedVtScreen is a state machine over single bytes: plain text goes to text(), which
 * assembles UTF-8 and hands on to putGlyph or control, while a finished CSI sequence goes to
 * controlSequence. All state lives in the VtScreen, including half-read characters and sequences,
 * so output may be fed in pieces cut at any byte. Drawing and reading both go to whichever of the
 * two grids is showing.
 */
#include "tests/support/vt_screen.h"

#include "platform/screen.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr char kEscape = 0x1B;

VtGrid& activeGrid(VtScreen& vt) {
    return vt.alternateScreen ? vt.alternateGrid : vt.mainGrid;
}

// Positions count from 1: (1, 1) is index 0, (2, 3) is 80 + 2 = 82 and (25, 80) is 1999. The range
// is not checked here, so callers keep row and column on the screen.
std::size_t cellIndex(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kVtColumns + (column - 1));
}

// Moves down without touching the column; returning to column 1 is left to CR or to the wrap in
// putGlyph. On the last row the grid moves up instead, and the new bottom row takes the pen's
// current colours.
void lineFeed(VtScreen& vt) {
    vt.wrapPending = false;
    if (vt.row < kVtRows) {
        ++vt.row;
        return;
    }
    VtGrid& grid = activeGrid(vt);
    std::copy(grid.begin() + kVtColumns, grid.end(), grid.begin());
    std::fill(grid.end() - kVtColumns, grid.end(), VtCell{U' ', vt.foreground, vt.background});
    ++vt.scrolls;
}

void putGlyph(VtScreen& vt, char32_t glyph) {
    // The wrap put off at column 80 happens now, before the new glyph is placed. With the cursor
    // on row 25 this is what scrolls the screen.
    if (vt.wrapPending) {
        vt.column = 1;
        lineFeed(vt);
    }
    activeGrid(vt)[cellIndex(vt.row, vt.column)] = {glyph, vt.foreground, vt.background, vt.bold};
    ++vt.printed;
    if (vt.column < kVtColumns) {
        ++vt.column;
    } else {
        // The column stays at 80, so a CR or a cursor move arriving next cancels the wrap and
        // nothing scrolls.
        vt.wrapPending = true;
    }
}

void control(VtScreen& vt, char byte) {
    switch (byte) {
        case '\r':
            vt.column = 1;
            vt.wrapPending = false;
            break;
        case '\n':
            lineFeed(vt);
            break;
        case '\b':
            if (vt.column > 1) --vt.column;
            vt.wrapPending = false;
            break;
        case '\a':
            ++vt.bells;
            break;
        default:
            vt.rawControls += byte;
            break;
    }
}

// The numbers of a parameter list; an empty one is -1 (the default). False when a
// parameter is not a plain number.
bool parseParameters(std::string_view text, std::vector<int>& numbers) {
    numbers.clear();
    if (text.empty()) return true;
    // -1 marks a parameter without digits, which keeps it apart from a written 0: "1;;3" gives 1,
    // -1, 3 and "5;" gives 5, -1.
    int value = -1;
    for (const char c : text) {
        if (c == ';') {
            numbers.push_back(value);
            value = -1;
        } else if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            // Refusing large values at each digit keeps the next multiplication by ten within an
            // int.
            if (value > 100000) return false;
        } else {
            return false;
        }
    }
    numbers.push_back(value);
    return true;
}

// One colour of an SGR from position `at`: 38/48 followed by 5;n or 2;r;g;b.
bool extendedColour(const std::vector<int>& numbers, std::size_t& at, VtColour& colour) {
    // On success `at` is left on the last number used, and the caller's loop steps past it. For
    // 38;5;200 it moves from the 38 to the 200.
    if (at + 2 < numbers.size() && numbers[at + 1] == 5 && numbers[at + 2] >= 0 &&
        numbers[at + 2] <= 255) {
        colour = vtPalette(numbers[at + 2]);
        at += 2;
        return true;
    }
    if (at + 4 < numbers.size() && numbers[at + 1] == 2) {
        // The parts are shifted in from red to blue: 1, 2, 3 becomes 0x010203.
        std::uint32_t rgb = 0;
        for (std::size_t part = 2; part <= 4; ++part) {
            const int value = numbers[at + part];
            if (value < 0 || value > 255) return false;
            rgb = (rgb << 8) | static_cast<std::uint32_t>(value);
        }
        colour = vtRgb(rgb);
        at += 4;
        return true;
    }
    return false;
}

// Applies the numbers from left to right, so one sequence can reset the pen and then colour it.
// Numbers before an unknown one keep their effect although the result is false: "1;5" turns bold
// on and is still reported.
bool selectGraphics(VtScreen& vt, const std::vector<int>& numbers) {
    if (numbers.empty()) {
        vt.foreground = vt.background = VtColour{};
        vt.bold = false;
        return true;
    }
    for (std::size_t at = 0; at < numbers.size(); ++at) {
        const int n = numbers[at];
        // An omitted parameter (-1) counts as 0, a reset.
        if (n <= 0) {
            vt.foreground = vt.background = VtColour{};
            vt.bold = false;
        } else if (n == 1) {
            vt.bold = true;
        } else if (n == 22) {
            vt.bold = false;
        } else if (n >= 30 && n <= 37) {
            vt.foreground = vtPalette(n - 30);
        } else if (n >= 90 && n <= 97) {
            vt.foreground = vtPalette(n - 90 + 8);
        } else if (n >= 40 && n <= 47) {
            vt.background = vtPalette(n - 40);
        } else if (n >= 100 && n <= 107) {
            vt.background = vtPalette(n - 100 + 8);
        } else if (n == 39) {
            vt.foreground = VtColour{};
        } else if (n == 49) {
            vt.background = VtColour{};
        } else if (n == 38) {
            if (!extendedColour(numbers, at, vt.foreground)) return false;
        } else if (n == 48) {
            if (!extendedColour(numbers, at, vt.background)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Mode 1049 acts only on a real change of screen. A repeated "on" would otherwise overwrite the
// saved main cursor and wipe the alternate grid. The cursor keeps its position on entry and
// returns to the saved one on leaving; the pen is not saved.
bool setPrivateMode(VtScreen& vt, int mode, bool on) {
    if (mode == 25) {
        vt.cursorVisible = on;
        return true;
    }
    if (mode != 1049) return false;
    if (on && !vt.alternateScreen) {
        vt.savedRow = vt.row;
        vt.savedColumn = vt.column;
        vt.alternateScreen = true;
        vt.alternateGrid.fill(VtCell{});
    } else if (!on && vt.alternateScreen) {
        vt.alternateScreen = false;
        vt.row = vt.savedRow;
        vt.column = vt.savedColumn;
    }
    vt.wrapPending = false;
    return true;
}

// A complete CSI sequence in vt.sequence ("ESC [" parameters final); false when it
// is not one this emulator knows.
bool controlSequence(VtScreen& vt) {
    std::string_view body(vt.sequence);
    // feedVtScreen calls this only after a final byte, so the sequence holds at least ESC, [ and
    // that byte, and back() is valid.
    body.remove_prefix(2);
    const char final = body.back();
    body.remove_suffix(1);
    const bool isPrivate = !body.empty() && body.front() == '?';
    if (isPrivate) body.remove_prefix(1);
    std::vector<int> numbers;
    // Other marks or intermediate bytes, such as '>' or a space, are not digits or semicolons and
    // make the sequence unknown here.
    if (!parseParameters(body, numbers)) return false;

    if (isPrivate) {
        if (final != 'h' && final != 'l') return false;
        if (numbers.empty()) return false;
        for (const int mode : numbers) {
            if (!setPrivateMode(vt, mode, final == 'h')) return false;
        }
        return true;
    }
    switch (final) {
        case 'H':
        case 'f': {
            // A missing, empty or zero coordinate means 1, and one past the edge stops at it: ESC
            // [ 99 ; 5 H goes to row 25, column 5.
            const int row = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1;
            const int column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
            if (numbers.size() > 2) return false;
            vt.row = std::min(row, kVtRows);
            vt.column = std::min(column, kVtColumns);
            vt.wrapPending = false;
            return true;
        }
        case 'J':
            if (numbers.size() != 1 || numbers[0] != 2) return false;
            // The cleared cells take the pen's colours, not the defaults, and the cursor stays
            // where it is.
            activeGrid(vt).fill(VtCell{U' ', vt.foreground, vt.background, false});
            return true;
        case 'm':
            return selectGraphics(vt, numbers);
        default:
            return false;
    }
}

void text(VtScreen& vt, unsigned char byte) {
    if (vt.utf8Remaining > 0) {
        if ((byte & 0xC0) == 0x80) {
            // Each continuation byte adds six bits. For E2 94 80 the lead byte leaves 2, then
            // 0x94, then 0x2500, which is the glyph '─'.
            vt.codePoint = (vt.codePoint << 6) | (byte & 0x3F);
            if (--vt.utf8Remaining == 0) putGlyph(vt, vt.codePoint);
            return;
        }
        // A broken sequence shows as the replacement glyph, and the byte goes on.
        vt.utf8Remaining = 0;
        putGlyph(vt, U'\uFFFD');
    }
    if (byte == kEscape) {
        vt.state = VtScreen::State::kEscape;
        vt.sequence.assign(1, kEscape);
    } else if (byte < 0x20 || byte == 0x7F) {
        control(vt, static_cast<char>(byte));
    } else if (byte < 0x80) {
        putGlyph(vt, byte);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        vt.utf8Remaining = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        // The mask keeps the payload bits of the lead byte: five for a two-byte character, four
        // for three bytes, three for four.
        vt.codePoint = byte & (0x3F >> vt.utf8Remaining);
    } else {
        putGlyph(vt, U'\uFFFD');
    }
}

}  // namespace

void feedVtScreen(VtScreen& vt, std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (vt.state) {
            case VtScreen::State::kText:
                text(vt, byte);
                break;
            case VtScreen::State::kEscape:
                vt.sequence += c;
                if (byte == '[') {
                    vt.state = VtScreen::State::kCsi;
                } else {
                    // ESC followed by anything but '[' ends here as a two-byte unknown sequence;
                    // text resumes with the next byte.
                    vt.unknownSequences.push_back(vt.sequence);
                    vt.state = VtScreen::State::kText;
                }
                break;
            case VtScreen::State::kCsi:
                if (byte == kEscape) {
                    // An unfinished sequence is cut off by the next one.
                    vt.unknownSequences.push_back(vt.sequence);
                    vt.sequence.assign(1, kEscape);
                    vt.state = VtScreen::State::kEscape;
                } else if (byte < 0x20) {
                    control(vt, c);  // terminals act on controls inside a sequence
                } else if (byte < 0x40) {
                    vt.sequence += c;
                } else if (byte < 0x7F) {
                    vt.sequence += c;
                    if (!controlSequence(vt)) vt.unknownSequences.push_back(vt.sequence);
                    vt.state = VtScreen::State::kText;
                } else {
                    vt.sequence += c;
                    vt.unknownSequences.push_back(vt.sequence);
                    vt.state = VtScreen::State::kText;
                }
                break;
        }
    }
}

// A position off the screen gives the nearest edge cell. The reference points into the grid, so
// later feeds can change what it shows.
const VtCell& vtCellAt(const VtScreen& vt, int row, int column) {
    const VtGrid& grid = vt.alternateScreen ? vt.alternateGrid : vt.mainGrid;
    return grid[cellIndex(std::clamp(row, 1, kVtRows), std::clamp(column, 1, kVtColumns))];
}

std::string vtTextAt(const VtScreen& vt, int row, int column, int length) {
    std::string out;
    // The text stops at column 80 rather than running on into the next row, so it may hold fewer
    // than `length` glyphs.
    for (; length > 0 && column <= kVtColumns; --length, ++column) {
        appendUtf8(out, vtCellAt(vt, row, column).glyph);
    }
    return out;
}

std::string vtScreenText(const VtScreen& vt) {
    std::string text;
    for (int row = 1; row <= kVtRows; ++row)
        text += "\n|" + vtTextAt(vt, row, 1, kVtColumns) + "|";
    return text;
}
