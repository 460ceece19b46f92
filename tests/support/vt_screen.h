// A small terminal emulator for tests: feed it the bytes that reached a pseudo
// terminal and read back what an 80 x 25 terminal would show.
//
// It knows UTF-8 text with deferred wrap at column 80 (the last cell of the screen
// does not scroll until a further glyph comes), CR, LF, BS and BEL, and these escape
// sequences: CUP (ESC [ r ; c H), ED 2 (ESC [ 2 J), SGR (ESC [ ... m: 0, 1, 22,
// 30-37, 39, 40-47, 49, 90-97, 100-107, 38;5;n, 48;5;n, 38;2;r;g;b, 48;2;r;g;b),
// ESC [ ? 1049 h/l (alternate screen) and ESC [ ? 25 h/l (cursor). Whatever else
// arrives is kept for the test to see: any other control byte where text belongs in
// `rawControls`, any other escape sequence in `unknownSequences`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kVtRows = 25;
inline constexpr int kVtColumns = 80;

struct VtColour {
    enum class Kind : std::uint8_t { kDefault, kPalette, kRgb };
    Kind kind = Kind::kDefault;
    std::uint32_t value = 0;  // palette index 0-255, or 0xRRGGBB

    friend bool operator==(const VtColour&, const VtColour&) = default;
};

inline VtColour vtPalette(int index) {
    return {VtColour::Kind::kPalette, static_cast<std::uint32_t>(index)};
}
inline VtColour vtRgb(std::uint32_t rgb) {
    return {VtColour::Kind::kRgb, rgb};
}

struct VtCell {
    char32_t glyph = U' ';
    VtColour foreground;
    VtColour background;
    bool bold = false;

    friend bool operator==(const VtCell&, const VtCell&) = default;
};

using VtGrid = std::array<VtCell, kVtRows * kVtColumns>;

struct VtScreen {
    VtGrid mainGrid{};
    VtGrid alternateGrid{};
    bool alternateScreen = false;  // ESC [ ? 1049 h
    bool cursorVisible = true;     // ESC [ ? 25 h

    // Cursor and pen.
    int row = 1;
    int column = 1;
    bool wrapPending = false;  // a glyph went into column 80; the next one wraps
    int savedRow = 1;          // the main screen's cursor while the alternate one shows
    int savedColumn = 1;
    VtColour foreground;
    VtColour background;
    bool bold = false;

    // What tests look at besides the grid.
    std::string rawControls;                    // control bytes that came as text
    std::vector<std::string> unknownSequences;  // escape sequences not understood
    int printed = 0;                            // glyphs written
    int bells = 0;
    int scrolls = 0;  // times the screen moved up a line

    // Parser state between feeds.
    enum class State : std::uint8_t { kText, kEscape, kCsi };
    State state = State::kText;
    std::string sequence;  // the escape sequence read so far
    char32_t codePoint = 0;
    int utf8Remaining = 0;  // continuation bytes still to come
};

// Interprets `bytes` as the next output that reached the terminal.
void feedVtScreen(VtScreen& vt, std::string_view bytes);

// The cell shown at (row, column), counted from 1, on the screen now showing.
const VtCell& vtCellAt(const VtScreen& vt, int row, int column);

// The glyphs of `length` cells from (row, column) on the screen now showing, as UTF-8.
std::string vtTextAt(const VtScreen& vt, int row, int column, int length);

// The whole screen, each row on a line of its own between bars, for failure messages.
std::string vtScreenText(const VtScreen& vt);
