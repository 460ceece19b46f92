#include "tools/plotter_sim/line_pace.h"

#include <algorithm>

namespace plotter_sim {
namespace {

using std::chrono::nanoseconds;

// Lateness up to this much is an oversleep of the session, not an idle line.
constexpr nanoseconds kSlack = std::chrono::milliseconds(20);

}  // namespace

LinePace linePace(long baud) {
    LinePace pace;
    if (baud <= 0) return pace;
    pace.byteTime = nanoseconds(10'000'000'000LL / baud);
    pace.piece = std::max<std::size_t>(1, static_cast<std::size_t>(baud / 1000));
    return pace;
}

void takeBytes(LinePace& pace, std::size_t count, std::chrono::steady_clock::time_point now) {
    if (pace.byteTime == nanoseconds(0)) return;
    const auto start = now - pace.freeAt > kSlack ? now : pace.freeAt;
    pace.freeAt = start + pace.byteTime * static_cast<long long>(count);
}

}  // namespace plotter_sim
