// What a film costs the plotter room, shown on the film preview before film is spent:
// the bytes the line carried for it, the time they take at the link's pace and on the
// plot room's line (formats/plot_time.h: the plotter's head moves are not modelled, so
// the time is the line's alone), and the flashes and strokes of each aperture class. A painted area is
// many strokes of one small aperture; this is where the operator sees what it costs.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "formats/wheel_file.h"

namespace plotter_sim {

struct ClassCount {
    std::size_t flashes = 0;
    std::size_t strokes = 0;  // tracks, arcs and circles
    std::size_t holeMarks = 0;
};

struct FilmCost {
    std::size_t bytes = 0;
    std::optional<std::chrono::steady_clock::time_point> firstByteAt;
    std::chrono::steady_clock::time_point lastByteAt{};
    std::map<int, ClassCount> classes;  // by aperture class (0: none chosen yet)
};

// `count` bytes for this film arrived at `at`.
void countBytes(FilmCost& cost, std::size_t count, std::chrono::steady_clock::time_point at);

// The caption, one line each: the plot time at 2400 baud with the totals; the bytes;
// the time at the link's pace (`baud`; 0: unpaced, the time the bytes took to come);
// then a line per aperture class used, named with its wheel aperture when the wheel
// names it.
std::string costCaption(const FilmCost& cost, long baud, const Wheel& wheel);

}  // namespace plotter_sim
