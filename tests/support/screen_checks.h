// Reading back and checking the screen model, for the tests that look at a screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"

// The character codes of `length` cells from (row, column), going on into the next
// row and stopping at the screen's end.
inline std::string bytesAt(const Screen& screen, int row, int column, int length) {
    std::string codes;
    for (int at = (row - 1) * kScreenColumns + (column - 1);
         length > 0 && at < kScreenRows * kScreenColumns; ++at, --length) {
        codes += static_cast<char>(screen.cells[at].character);
    }
    return codes;
}

// The same cells as UTF-8 text, the inverse of writeText for the glyphs it knows.
inline std::string textAt(const Screen& screen, int row, int column, int length) {
    std::string text;
    for (const char c : bytesAt(screen, row, column, length)) {
        appendUtf8(text, unicodeOf(static_cast<std::uint8_t>(c)));
    }
    return text;
}

// Every cell of `length` from (row, column) has these colours.
inline void expectColours(const Screen& screen, int row, int column, int length, int foreground,
                          int background) {
    for (int c = column; c < column + length; ++c) {
        const Cell cell = cellAt(screen, row, c);
        EXPECT_EQ(cell.foreground, foreground) << "row " << row << " column " << c;
        EXPECT_EQ(cell.background, background) << "row " << row << " column " << c;
    }
}

// A shadow cell: a blank in black on black.
inline constexpr Cell kShadow{' ', 0, 0};
