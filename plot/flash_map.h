// Where the pads of the file in progress lie, so that a track that ends on a pad can
// be pulled back from its centre.
//
// Positions (whole mils) are kept by band: row floor(y / 4) of 6001 holds the X
// values recorded in it. A position matches when its X is equal and its Y lies in the
// same band of 4. X outside 0..17272 and bands outside 0..6000 are never recorded and
// never match.
//
// The pre-scan records every pad, in file order, duplicates included, and then indexes
// the map: each row sorted, its repeats dropped, so that the plot pass looks a track's
// ends up by a binary search of at most 17273 keys however many pads share a band.
// Looking up an unindexed map gives the same answers by a search along the row.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "plot/kpx_tables.h"

inline constexpr int kFlashMapRows = 6001;
inline constexpr float kHighestFlashKey = kFilmWidth;

struct FlashMap {
    std::array<std::vector<std::uint16_t>, kFlashMapRows> rows;
    bool indexed = true;  // every row ascending without repeats
};

// Empties every row. Once per ten rows it calls `showProgress` with the share of the
// rows emptied so far, 0 to 99 (a whole number), for the window that waits on it.
void clearFlashMap(FlashMap& map, const std::function<void(double percent)>& showProgress);

// Appends the position to its row; the map is then unindexed.
void registerFlash(FlashMap& map, float x, float y);

// Sorts every row and drops its repeats; the answers stay the same.
void indexFlashMap(FlashMap& map);

// True when (x, y) matches a recorded position. The comparison is exact: an X with a
// fraction never matches.
bool isFlashPosition(const FlashMap& map, float x, float y);
