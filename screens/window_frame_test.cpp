/*
 * Draws windows at fixed places on a fresh Screen and reads back glyphs, colours and the cells
 * just outside. One test runs drawDoubleBox over several widths to pin down how the title splits
 * the top edge; the other draws a box with its shadow and checks that clearWindowArea covers
 * exactly both.
 */
#include "screens/window_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_checks.h"

namespace {

// Each expected row must be `width` glyphs long. `middle` stands for all rows inside: with bottom
// 14 it is compared for rows 11, 12 and 13.
struct DoubleBoxCase {
    int width;
    int bottom;
    const char* top;
    const char* middle;
    const char* lower;
};

class DoubleBoxTest : public testing::TestWithParam<DoubleBoxCase> {};

TEST_P(DoubleBoxTest, TitleSitsInTheTopEdgeAndTheRowsInsideAreBlank) {
    const DoubleBoxCase& box = GetParam();
    Screen screen;
    setColours(screen, 3, 5);
    // Columns 12 to 19 fall inside even the narrowest box, whose blank part spans columns 11 to
    // 20, so the letters are covered in all cases.
    moveCursor(screen, 11, 12);
    writeBytes(screen, "XXXXXXXX");  // under the box: must be blanked
    setColours(screen, 15, 4);
    drawDoubleBox(screen, 10, 10, box.width, box.bottom, "Verify");

    EXPECT_EQ(textAt(screen, 10, 10, box.width), box.top);
    for (int row = 11; row < box.bottom; ++row)
        EXPECT_EQ(textAt(screen, row, 10, box.width), box.middle) << row;
    EXPECT_EQ(textAt(screen, box.bottom, 10, box.width), box.lower);
    for (int row = 10; row <= box.bottom; ++row)
        expectColours(screen, row, 10, box.width, 15, 4);
    // Left, right and below, the neighbouring cells must still equal a default Cell, which shows
    // that nothing was drawn past the edges.
    EXPECT_EQ(cellAt(screen, 10, 9), Cell{});
    EXPECT_EQ(cellAt(screen, 10, 10 + box.width), Cell{});
    EXPECT_EQ(cellAt(screen, box.bottom + 1, 10), Cell{});
}

// The odd cell of an edge that cannot be split evenly goes to the left.
INSTANTIATE_TEST_SUITE_P(
    Widths, DoubleBoxTest,
    testing::Values(DoubleBoxCase{30, 12, "╔══════════ Verify ══════════╗",
                                  "║                            ║",
                                  "╚════════════════════════════╝"},
                    DoubleBoxCase{35, 12, "╔═════════════ Verify ════════════╗",
                                  "║                                 ║",
                                  "╚═════════════════════════════════╝"},
                    DoubleBoxCase{12, 14, "╔═ Verify ═╗", "║          ║", "╚══════════╝"}),
    [](const testing::TestParamInfo<DoubleBoxCase>& info) {
        // Test names within a suite must be unique, so a new case needs a width of its own.
        return "Width" + std::to_string(info.param.width);
    });

TEST(WindowFrameTest, ClearWindowAreaBlanksTheWindowAndItsShadowOnly) {
    Screen screen;
    setColours(screen, 15, 4);
    // The box fills rows 5 to 7 and columns 20 to 31; its shadow adds column 32 and row 8.
    drawDoubleBox(screen, 5, 20, 12, 7, "Verify");
    drawShadow(screen, 5, 20, 12, 7);
    setColours(screen, 2, 6);
    // These writes lay a ring one cell wide, in colours 2 and 6, round rows 5 to 8 and columns 20
    // to 32.
    for (int row = 4; row <= 9; ++row)
        writeAt(screen, row, 19, " ");  // the cells round the area keep these
    writeAt(screen, 4, 20, std::string(14, ' '));
    writeAt(screen, 9, 20, std::string(14, ' '));
    for (int row = 5; row <= 8; ++row)
        writeAt(screen, row, 33, " ");

    setColours(screen, 1, 7);
    clearWindowArea(screen, 5, 20, 12, 7);

    // The colours matter here as much as the blanks, since the shadow is made of blanks too. Cells
    // (5, 32) and (8, 20) belong to neither box nor shadow but lie in the cleared rectangle.
    for (int row = 5; row <= 8; ++row) {
        for (int column = 20; column <= 32; ++column)
            EXPECT_EQ(cellAt(screen, row, column), (Cell{' ', 1, 7})) << row << "," << column;
        EXPECT_EQ(cellAt(screen, row, 19), (Cell{' ', 2, 6})) << row;
        EXPECT_EQ(cellAt(screen, row, 33), (Cell{' ', 2, 6})) << row;
    }
    expectColours(screen, 4, 20, 14, 2, 6);
    expectColours(screen, 9, 20, 14, 2, 6);
}

}  // namespace
