#include "tools/plotter_sim/line_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace plotter_sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using Time = std::chrono::steady_clock::time_point;

TEST(LinePaceTest, TenBitsAByteInPiecesOfAboutTenMilliseconds) {
    struct Case {
        long baud;
        nanoseconds byteTime;
        std::size_t piece;
    };
    const std::vector<Case> cases{
        {0, nanoseconds(0), 0},  // unpaced: as many as wait
        {960, nanoseconds(10'416'666), 1},
        {2400, nanoseconds(4'166'666), 2},
        {9600, nanoseconds(1'041'666), 9},
        {115200, nanoseconds(86'805), 115},
    };
    for (const Case& c : cases) {
        const LinePace pace = linePace(c.baud);
        EXPECT_EQ(pace.byteTime, c.byteTime) << c.baud;
        EXPECT_EQ(pace.piece, c.piece) << c.baud;
    }
}

TEST(LinePaceTest, ABusyLineKeepsItsPaceAndAnIdleOneStartsAfresh) {
    const Time start{milliseconds(1000)};
    LinePace pace = linePace(1000);  // 10 ms a byte
    takeBytes(pace, 3, start);
    EXPECT_EQ(pace.freeAt, start + milliseconds(30));
    // Taken 5 ms late, as a sleep may end: the line goes on from where it was.
    takeBytes(pace, 1, start + milliseconds(35));
    EXPECT_EQ(pace.freeAt, start + milliseconds(40));
    // Nothing came for a second: the next byte is carried from when it comes.
    takeBytes(pace, 2, start + milliseconds(1040));
    EXPECT_EQ(pace.freeAt, start + milliseconds(1060));

    LinePace unpaced = linePace(0);
    takeBytes(unpaced, 4096, start);
    EXPECT_EQ(unpaced.freeAt, Time{});
}

}  // namespace
}  // namespace plotter_sim
