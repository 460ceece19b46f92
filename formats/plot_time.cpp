/*
 * Works out line time from a byte count and writes durations and counts as text, each function
 * from its arguments alone.
 */
#include "formats/plot_time.h"

#include <cmath>
#include <cstdio>

double plotSeconds(double bytes, long baud) {
    return bytes * kBitsPerByte / static_cast<double>(baud);
}

std::string plotDuration(double seconds) {
    // From 59.95 up, one decimal would show "60.0 s", so those values go on to the minute form.
    if (seconds < 59.95) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        return text;
    }
    const long whole = std::lround(seconds);
    if (whole < 3600) {
        return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    }
    // The added 30 rounds to the nearest minute: 3630 gives 3660 / 60 = 61, written "1 h 1 min".
    const long minutes = (whole + 30) / 60;
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string countWithCommas(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t n = 0; n < digits.size(); ++n) {
        // A comma goes in where the digits left are a multiple of three: 21968 gets one at n = 2.
        if (n > 0 && (digits.size() - n) % 3 == 0) text += ',';
        text += digits[n];
    }
    return text;
}
