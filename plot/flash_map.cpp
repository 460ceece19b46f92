#include "plot/flash_map.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The band of a position, or -1 outside the table; the key, or -1 when it cannot be
// one (a fraction, or outside 0..17272).
int bandOf(float y) {
    const double band = std::floor(static_cast<double>(y) / 4);
    return band < 0 || band > kFlashMapRows - 1 ? -1 : static_cast<int>(band);
}

int keyOf(float x) {
    if (!(x >= 0 && x <= kHighestFlashKey) || x != std::floor(x)) return -1;
    return static_cast<int>(x);
}

}  // namespace

void clearFlashMap(FlashMap& map, const std::function<void(double percent)>& showProgress) {
    for (int k = 0; k <= 5990; k += 10) {
        showProgress(std::floor(k * 100.0 / 6000));
        for (int row = k; row < k + 10; ++row)
            map.rows[row].clear();
    }
    map.rows[6000].clear();
    map.indexed = true;
}

void registerFlash(FlashMap& map, float x, float y) {
    // Pre-scan positions are whole mils, so every pad inside the table is recorded.
    const int band = bandOf(y);
    const int key = keyOf(x);
    if (band >= 0 && key >= 0) {
        map.rows[band].push_back(static_cast<std::uint16_t>(key));
        map.indexed = false;
    }
}

void indexFlashMap(FlashMap& map) {
    for (std::vector<std::uint16_t>& row : map.rows) {
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
    }
    map.indexed = true;
}

bool isFlashPosition(const FlashMap& map, float x, float y) {
    const int band = bandOf(y);
    const int key = keyOf(x);
    if (band < 0 || key < 0) return false;
    const std::vector<std::uint16_t>& row = map.rows[band];
    const auto wanted = static_cast<std::uint16_t>(key);
    if (map.indexed) return std::binary_search(row.begin(), row.end(), wanted);
    return std::find(row.begin(), row.end(), wanted) != row.end();
}
