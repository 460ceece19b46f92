#include "plot/flash_map.h"

#include <gtest/gtest.h>

namespace {

TEST(FlashMapTest, PositionsMatchByXAndBandOfFour) {
    FlashMap map;
    registerFlash(map, 300, 401);
    registerFlash(map, 17272, 24003);  // the last key of the last row
    registerFlash(map, 17273, 0);
    registerFlash(map, -1, 0);
    registerFlash(map, 0, 24004);
    registerFlash(map, 5, -1);
    struct Case {
        float x, y;
        bool matches;
    };
    for (const Case& c :
         {Case{300, 402, true}, Case{300, 400, true}, Case{300, 403, true}, Case{300, 404, false},
          Case{300, 399, false}, Case{301, 401, false}, Case{300.5f, 401, false},
          Case{17272, 24000, true}, Case{17273, 0, false}, Case{-1, 0, false},
          Case{0, 24004, false}, Case{5, -1, false}, Case{5, -4, false}}) {
        EXPECT_EQ(isFlashPosition(map, c.x, c.y), c.matches) << c.x << ", " << c.y;
    }
    EXPECT_EQ(map.rows[100].size(), 1u);
    EXPECT_EQ(map.rows[6000].size(), 1u);
    EXPECT_TRUE(map.rows[0].empty());
}

TEST(FlashMapTest, DuplicatesAreKeptAndAClearEmptiesEveryRow) {
    FlashMap map;
    registerFlash(map, 258, 0);
    registerFlash(map, 258, 0);
    EXPECT_EQ(map.rows[0].size(), 2u);
    EXPECT_TRUE(isFlashPosition(map, 258, 3));
    registerFlash(map, 10, 24000);

    Screen screen;
    setColours(screen, 0, 3);
    moveCursor(screen, 6, 20);
    writeBytes(screen, "xxxxxxxx");
    clearFlashMap(map, screen);
    for (const auto& row : map.rows)
        EXPECT_TRUE(row.empty());
    EXPECT_FALSE(isFlashPosition(map, 258, 0));
    EXPECT_FALSE(isFlashPosition(map, 10, 24000));
    // The progress display is erased with six blanks; what lay beyond stays.
    EXPECT_EQ(bytesAt(screen, 6, 20, 8), "      xx");
}

}  // namespace
