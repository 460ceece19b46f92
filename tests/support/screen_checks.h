// Checks on the screen model shared by the screen tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/screen.h"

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
