/*
 * Checks the line time, the duration forms and the grouping of digits against figures worked out
 * by hand, the last two from tables of value and expected text.
 */
#include "formats/plot_time.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(PlotTimeTest, ABytesTakesTenBitsOfTheLine) {
    EXPECT_DOUBLE_EQ(plotSeconds(240), 1);
    EXPECT_DOUBLE_EQ(plotSeconds(2400), 10);
    // The baud given replaces the default: 960 bytes are 9600 bits, one second at 9600.
    EXPECT_DOUBLE_EQ(plotSeconds(960, 9600), 1);
    EXPECT_DOUBLE_EQ(plotSeconds(0), 0);
}

TEST(PlotTimeTest, DurationsAsTheOperatorReadsThem) {
    // The values sit on both sides of each change of form: 3599.4 rounds to 3599 and stays in
    // minutes, 3599.6 rounds to 3600 and becomes an hour.
    const std::vector<std::pair<double, std::string>> cases{
        {0, "0.0 s"},
        {42.46, "42.5 s"},
        {59.94, "59.9 s"},
        {59.96, "1 min 0 s"},
        {60, "1 min 0 s"},
        {434, "7 min 14 s"},
        {3599.4, "59 min 59 s"},
        {3599.6, "1 h 0 min"},
        {3629, "1 h 0 min"},
        {3630, "1 h 1 min"},
        {4320, "1 h 12 min"},
        {7500, "2 h 5 min"},
        {60250, "16 h 44 min"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(plotDuration(seconds), text) << seconds;
}

TEST(PlotTimeTest, CountsHaveTheirThousandsSeparated) {
    // The last count is the largest a 64-bit unsigned integer holds; its 20 digits leave a first
    // group of two.
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1204, "1,204"},
        {21968, "21,968"},
        {255512, "255,512"},
        {1000000, "1,000,000"},
        {18446744073709551615u, "18,446,744,073,709,551,615"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(countWithCommas(count), text) << count;
}

}  // namespace
