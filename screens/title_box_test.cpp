/*
 * Draws the title box on a screen that already holds other text, once for each program's banner,
 * and checks the result cell by cell. The checks cover the banner, the frame around it, the blanks
 * inside and outside, and the cursor and colours left for the next writer.
 */
#include "screens/title_box.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_checks.h"

namespace {

// lastColumn is the banner's length plus 8, as its first character stands in column 9: 62
// characters end in column 70. A change to a banner's length must change it too.
struct BannerCase {
    std::string_view banner;
    int lastColumn;
};

void PrintTo(const BannerCase& c, std::ostream* out) {
    *out << '"' << c.banner << '"';
}

class TitleBoxTest : public testing::TestWithParam<BannerCase> {};

TEST_P(TitleBoxTest, DrawsFrameAndBanner) {
    Screen screen;
    // Leftovers of an earlier screen must not survive the clear.
    setColours(screen, 14, 4);
    // Column 80 lies outside the frame, so drawing the box alone would not cover this X.
    moveCursor(screen, 13, 80);
    writeBytes(screen, "X");
    moveCursor(screen, 25, 80);
    writeBytes(screen, "Z");

    drawTitleBox(screen, GetParam().banner);
    const int last = GetParam().lastColumn;

    EXPECT_EQ(bytesAt(screen, 1, 9, last - 8), std::string(GetParam().banner));
    EXPECT_EQ(cellAt(screen, 1, 9), (Cell{'K', 4, 7}));
    EXPECT_EQ(cellAt(screen, 1, last), (Cell{'.', 4, 7}));
    EXPECT_EQ(textAt(screen, 1, 1, 8), "┌───────");
    // Cells hold code page 437 bytes, here 0xDA for the corner that textAt returns as "┌".
    EXPECT_EQ(cellAt(screen, 1, 1), (Cell{0xDA, 1, 7}));
    for (int column = last + 1; column <= 78; ++column) {
        EXPECT_EQ(cellAt(screen, 1, column), (Cell{0xC4, 1, 7})) << column;
    }
    EXPECT_EQ(cellAt(screen, 1, 79), (Cell{0xBF, 1, 7}));
    EXPECT_EQ(cellAt(screen, 1, 80), (Cell{' ', 0, 0}));

    for (int row = 2; row <= 24; ++row) {
        EXPECT_EQ(cellAt(screen, row, 1), (Cell{0xB3, 1, 7})) << row;
        EXPECT_EQ(cellAt(screen, row, 79), (Cell{0xB3, 1, 7})) << row;
        EXPECT_EQ(cellAt(screen, row, 80), (Cell{' ', 0, 0})) << row;
    }
    // Blanks inside the frame carry its colours, unlike the black on black of column 80.
    EXPECT_EQ(cellAt(screen, 13, 40), (Cell{' ', 1, 7}));
    EXPECT_EQ(textAt(screen, 25, 1, 3), "└──");
    EXPECT_EQ(cellAt(screen, 25, 79), (Cell{0xD9, 1, 7}));

    EXPECT_EQ(screen.row, 2);
    EXPECT_EQ(screen.column, 1);
    EXPECT_EQ(screen.foreground, 4);
    EXPECT_EQ(screen.background, 7);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TitleBoxTest,
                         testing::Values(BannerCase{kKpxBanner, 70}, BannerCase{kKtxBanner, 71}));

}  // namespace
