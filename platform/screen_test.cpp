#include "platform/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenTest, TextWrapsAtColumn80AndNeverScrolls) {
    Screen screen;
    setColours(screen, 14, 1);
    moveCursor(screen, 3, 79);
    writeBytes(screen, "abc");
    EXPECT_EQ(cellAt(screen, 3, 79), (Cell{'a', 14, 1}));
    EXPECT_EQ(cellAt(screen, 3, 80), (Cell{'b', 14, 1}));
    EXPECT_EQ(cellAt(screen, 4, 1), (Cell{'c', 14, 1}));

    moveCursor(screen, 1, 1);
    writeBytes(screen, "top");
    moveCursor(screen, 25, 79);
    writeBytes(screen, "yz");
    EXPECT_EQ(bytesAt(screen, 25, 79, 2), "yz");
    EXPECT_EQ(bytesAt(screen, 1, 1, 3), "top");  // nothing moved up
    writeLineEnd(screen);
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 1);
}

TEST(ScreenTest, BackgroundsAboveSevenShowMinusEight) {
    Screen screen;
    setColours(screen, 4, 15);
    writeBytes(screen, "x");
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
    writeText(screen, "┌─┐│└┘╔═╗║╚╝├┤┬┴");
    EXPECT_EQ(bytesAt(screen, 1, 1, 16),
              "\xDA\xC4\xBF\xB3\xC0\xD9\xC9\xCD\xBB\xBA\xC8\xBC\xC3\xB4\xC2\xC1");
    EXPECT_EQ(textAt(screen, 1, 1, 16), "┌─┐│└┘╔═╗║╚╝├┤┬┴");

    // Bytes from a file are characters, control codes included, and show as pictures.
    moveCursor(screen, 2, 1);
    writeBytes(screen, std::string("\x1b\x07\r\n\0\x7f", 6));
    EXPECT_EQ(bytesAt(screen, 2, 1, 6), std::string("\x1b\x07\r\n\0\x7f", 6));
    EXPECT_EQ(textAt(screen, 2, 1, 6), "←•♪◙ ⌂");
    EXPECT_EQ(toCp437("é€"), "\x82?");
}

}  // namespace
