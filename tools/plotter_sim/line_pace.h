// The pace of the serial line in the plotter room: at N baud, 10 bits to a byte
// (start, eight data bits, stop), the line carries N/10 bytes a second. The session
// takes the driver's bytes in small pieces, each once the line would have carried the
// piece before, so that a plot on the screen runs as long as it would at the plotter.
// Unpaced (baud 0), bytes are taken as fast as they come.
#pragma once

#include <chrono>
#include <cstddef>

namespace plotter_sim {

struct LinePace {
    std::chrono::nanoseconds byteTime{0};            // 0: unpaced
    std::size_t piece = 0;                           // bytes taken at a time; 0: as many as wait
    std::chrono::steady_clock::time_point freeAt{};  // when the line can carry more
};

// The pace of a line of `baud` baud (0: unpaced). Pieces are about 10 ms of the
// line's time, at least one byte.
LinePace linePace(long baud);

// `count` bytes were taken at `now`: the line is busy carrying them. A line that has
// been idle starts again from `now`; one that has been kept busy goes on from where
// it was, so that the short oversleeps of each piece do not add up.
void takeBytes(LinePace& pace, std::size_t count, std::chrono::steady_clock::time_point now);

}  // namespace plotter_sim
