/*
 * Checks the screen model by drawing into a fresh Screen in each test and reading cells, cursor
 * and colours back. The cases cover wrapping, colour masking, clearing, cursor visibility and the
 * conversions between UTF-8 and code page 437, mostly at their limits.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_checks.h"

namespace {

TEST(ScreenTest, TextWrapsAtColumn80AndNeverScrolls) {
    Screen screen;
    setColours(screen, 14, 1);
    // Two columns are left on row 3, so 'a' and 'b' fill them and 'c' wraps to row 4.
    moveCursor(screen, 3, 79);
    writeBytes(screen, "abc");
    EXPECT_EQ(cellAt(screen, 3, 79), (Cell{'a', 14, 1}));
    EXPECT_EQ(cellAt(screen, 3, 80), (Cell{'b', 14, 1}));
    EXPECT_EQ(cellAt(screen, 4, 1), (Cell{'c', 14, 1}));

    moveCursor(screen, 1, 1);
    // A marker in row 1, which would be lost if filling the last cell moved the rows up.
    writeBytes(screen, "top");
    moveCursor(screen, 25, 79);
    writeBytes(screen, "yz");
    EXPECT_EQ(bytesAt(screen, 25, 79, 2), "yz");
    EXPECT_EQ(bytesAt(screen, 1, 1, 3), "top");  // nothing moved up
    // On row 25 only the column changes: it goes from 80 to 1.
    writeLineEnd(screen);
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 1);
}

TEST(ScreenTest, BackgroundsAboveSevenShowMinusEight) {
    Screen screen;
    setColours(screen, 4, 15);
    writeBytes(screen, "x");
    // 12 & 7 is 4, and the foreground keeps all four bits, so 15 stays 15.
    setColours(screen, 15, 12);
    writeBytes(screen, "y");
    EXPECT_EQ(cellAt(screen, 1, 1), (Cell{'x', 4, 7}));
    EXPECT_EQ(cellAt(screen, 1, 2), (Cell{'y', 15, 4}));
}

TEST(ScreenTest, ClearingTakesRowsOneTo24InTheCurrentColours) {
    Screen screen;
    moveCursor(screen, 25, 1);
    writeBytes(screen, "status");
    moveCursor(screen, 24, 80);
    // Fills the last cell that clearing covers; the cursor then wraps to (25, 1) without touching
    // "status".
    writeBytes(screen, "!");
    setColours(screen, 15, 4);
    clearScreen(screen);
    EXPECT_EQ(cellAt(screen, 1, 1), (Cell{' ', 15, 4}));
    EXPECT_EQ(cellAt(screen, 24, 80), (Cell{' ', 15, 4}));
    EXPECT_EQ(bytesAt(screen, 25, 1, 6), "status");
    EXPECT_EQ(screen.row, 1);
    EXPECT_EQ(screen.column, 1);
}

TEST(ScreenTest, GlyphsAndDataBytesKeepTheirCodes) {
    Screen screen;
    // Each glyph is three bytes in UTF-8 but takes one cell, hence 16 cells.
    writeText(screen, "┌─┐│└┘╔═╗║╚╝├┤┬┴");
    EXPECT_EQ(bytesAt(screen, 1, 1, 16),
              "\xDA\xC4\xBF\xB3\xC0\xD9\xC9\xCD\xBB\xBA\xC8\xBC\xC3\xB4\xC2\xC1");
    EXPECT_EQ(textAt(screen, 1, 1, 16), "┌─┐│└┘╔═╗║╚╝├┤┬┴");

    // Bytes from a file are characters, control codes included, and show as pictures.
    moveCursor(screen, 2, 1);
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    writeBytes(screen, std::string("\x1b\x07\r\n\0\x7f", 6));
    EXPECT_EQ(bytesAt(screen, 2, 1, 6), std::string("\x1b\x07\r\n\0\x7f", 6));
    EXPECT_EQ(textAt(screen, 2, 1, 6), "←•♪◙ ⌂");
    // The euro sign is three bytes but one character, so it gives a single '?'.
    EXPECT_EQ(toCp437("é€"), "\x82?");
    // The pictures of the control codes are glyphs too; a control itself is none.
    EXPECT_EQ(toCp437("☺⌂\x01"), "\x01\x7F?");
}

TEST(ScreenTest, OneTypedCharacterGivesItsCodeOrNone) {
    // The characters are spelled as bytes so that cut-off sequences, such as C3 alone, can be
    // cases too.
    struct Case {
        std::string character;
        int code;
    };
    const std::vector<Case> cases = {
        {"a", 'a'},
        {"~", '~'},
        {"\xc3\xa9", 0x82},
        {"\xe2\x96\x91", 0xB0},
        {"\xc2\xa0", 0xFF},
        {"\xe2\x98\xba", 1},
        {"\xe2\x8c\x82", 0x7F},
        {"\xc3\x9f", 0xE1},
        // No glyph of the code page, or not exactly one character.
        {"\xe2\x82\xac", -1},
        {"\xc4\x80", -1},
        {"\x01", -1},
        {"\x7f", -1},
        {"\xc3", -1},
        {"\xa9", -1},
        {"ab", -1},
        {"\xc3\xa9x", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437CodeOf(c.character), c.code) << testing::PrintToString(c.character);
    }
    // Every code but 0 (a blank, as 32 is) is found from its own glyph.
    for (int code = 1; code < 256; ++code) {
        std::string glyph;
        // Takes each code to its glyph, to UTF-8 and back. As the search returns the first match,
        // a glyph listed twice in the table would come back as the lower code and fail here.
        appendUtf8(glyph, unicodeOf(static_cast<std::uint8_t>(code)));
        EXPECT_EQ(cp437CodeOf(glyph), code) << code;
    }
}

TEST(ScreenTest, TheCursorIsShownOnlyWhenAsked) {
    Screen screen;
    EXPECT_FALSE(screen.cursorShown);
    // Column 90 is pulled to 80, as with moveCursor.
    showCursorAt(screen, 7, 90);
    EXPECT_TRUE(screen.cursorShown);
    EXPECT_EQ(screen.row, 7);
    EXPECT_EQ(screen.column, 80);
    hideCursor(screen);
    EXPECT_FALSE(screen.cursorShown);
    EXPECT_EQ(screen.row, 7);

    // A cell put back keeps its own colours, and the cursor and colours stay.
    setColours(screen, 14, 1);
    // Colours unlike the current 14 on 1, so a cell drawn in the current ones would be noticed.
    putCell(screen, 3, 4, Cell{'x', 2, 5});
    EXPECT_EQ(cellAt(screen, 3, 4), (Cell{'x', 2, 5}));
    EXPECT_EQ(screen.row, 7);
    EXPECT_EQ(screen.foreground, 14);
}

}  // namespace
