#include "plot/flash_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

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

    std::vector<double> shown;
    clearFlashMap(map, [&](double percent) { shown.push_back(percent); });
    for (const auto& row : map.rows)
        EXPECT_TRUE(row.empty());
    EXPECT_FALSE(isFlashPosition(map, 258, 0));
    EXPECT_FALSE(isFlashPosition(map, 10, 24000));
    // Once per ten rows, from 0 up to 99 (the rows before 5990 of 6000).
    ASSERT_EQ(shown.size(), 600u);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown[6], 1);  // 60 of 6000 rows
    EXPECT_EQ(shown.back(), 99);
}

// The rule written out plainly: a position matches when some recorded pad has a whole
// X in 0..17272 equal to it and a Y in bands 0..6000 in the same band of 4.
struct Pad {
    float x, y;
};

bool modelMatches(const std::vector<Pad>& pads, float x, float y) {
    const auto band = [](float v) { return std::floor(v / 4.0); };
    return std::any_of(pads.begin(), pads.end(), [&](const Pad& pad) {
        const bool kept = pad.x == std::floor(pad.x) && pad.x >= 0 && pad.x <= 17272 &&
                          band(pad.y) >= 0 && band(pad.y) <= 6000;
        return kept && pad.x == x && band(pad.y) == band(y);
    });
}

// Pads crowded into a few bands, as a dense board has them, and strewn over the whole
// range and past it: fractions, negative and overflowing X and Y, repeats.
std::vector<Pad> randomPads(std::mt19937& random, int count) {
    const auto number = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    const auto whole = [&](int low, int high) {
        return static_cast<float>(std::uniform_int_distribution<int>(low, high)(random));
    };
    std::vector<Pad> pads;
    while (static_cast<int>(pads.size()) < count) {
        const int kind = static_cast<int>(whole(0, 9));
        if (kind == 0 && !pads.empty()) {
            pads.push_back(
                pads[static_cast<std::size_t>(whole(0, static_cast<int>(pads.size()) - 1))]);
        } else if (kind <= 5) {
            pads.push_back({whole(0, 300), 4 * whole(0, 2) + number(0, 4)});
        } else if (kind <= 7) {
            pads.push_back({whole(-20, 17292), whole(-40, 24040)});
        } else if (kind == 8) {
            pads.push_back({whole(0, 17272) + 0.5f, whole(0, 24003)});
        } else {
            pads.push_back({whole(0, 17272), number(-24, 24024)});
        }
    }
    return pads;
}

// A recorded pad, its neighbours across X and the band edges, and positions at random.
std::vector<Pad> queriesAround(std::mt19937& random, const std::vector<Pad>& pads) {
    std::vector<Pad> queries;
    for (const Pad& pad : pads) {
        for (const float dx : {0.0f, -1.0f, 1.0f, 0.5f})
            queries.push_back({pad.x + dx, pad.y});
        for (const float dy : {-4.0f, -1.0f, 1.0f, 3.0f, 4.0f})
            queries.push_back({pad.x, pad.y + dy});
    }
    for (const Pad& pad : randomPads(random, static_cast<int>(pads.size())))
        queries.push_back(pad);
    return queries;
}

void expectTheRule(const FlashMap& map, const std::vector<Pad>& pads,
                   const std::vector<Pad>& queries) {
    int matches = 0;
    for (const Pad& q : queries) {
        const bool expected = modelMatches(pads, q.x, q.y);
        matches += expected ? 1 : 0;
        ASSERT_EQ(isFlashPosition(map, q.x, q.y), expected) << q.x << ", " << q.y;
    }
    EXPECT_GT(matches, static_cast<int>(queries.size()) / 10);  // the cases hold both answers
    EXPECT_LT(matches, static_cast<int>(queries.size()) / 2);
}

TEST(FlashMapTest, TheIndexAnswersAsThePlainRule) {
    std::mt19937 random(7);
    FlashMap map;
    std::vector<Pad> pads = randomPads(random, 1000);
    for (const Pad& pad : pads)
        registerFlash(map, pad.x, pad.y);
    const std::vector<Pad> queries = queriesAround(random, pads);
    EXPECT_FALSE(map.indexed);
    expectTheRule(map, pads, queries);

    // The first band, crowded with repeats, keeps each X once.
    std::vector<std::uint16_t> firstBand;
    for (const Pad& pad : pads) {
        if (pad.y >= 0 && pad.y < 4 && pad.x == std::floor(pad.x) && pad.x >= 0 && pad.x <= 17272)
            firstBand.push_back(static_cast<std::uint16_t>(pad.x));
    }
    EXPECT_EQ(map.rows[0].size(), firstBand.size());
    std::sort(firstBand.begin(), firstBand.end());
    firstBand.erase(std::unique(firstBand.begin(), firstBand.end()), firstBand.end());
    EXPECT_LT(firstBand.size(), map.rows[0].size());

    indexFlashMap(map);
    EXPECT_TRUE(map.indexed);
    EXPECT_EQ(map.rows[0], firstBand);
    for (const auto& row : map.rows)
        EXPECT_TRUE(std::adjacent_find(row.begin(), row.end(),
                                       [](auto a, auto b) { return a >= b; }) == row.end());
    expectTheRule(map, pads, queries);

    // More pads after the index: the map answers by its rows until indexed again.
    const std::vector<Pad> more = randomPads(random, 300);
    for (const Pad& pad : more)
        registerFlash(map, pad.x, pad.y);
    pads.insert(pads.end(), more.begin(), more.end());
    const std::vector<Pad> moreQueries = queriesAround(random, pads);
    EXPECT_FALSE(map.indexed);
    expectTheRule(map, pads, moreQueries);
    indexFlashMap(map);
    expectTheRule(map, pads, moreQueries);

    clearFlashMap(map, [](double) {});
    EXPECT_TRUE(map.indexed);
    EXPECT_FALSE(isFlashPosition(map, pads[0].x, pads[0].y));
}

}  // namespace
