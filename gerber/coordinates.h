// Turning Gerber file units into a program's own units (mils in kpx, PCB file units
// in ktx): floor(value / divisor + 0.5), computed in double, so halves go up
// (12345 with divisor 10 gives 1235, -12345 gives -1234).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

// Throws FatalError naming `source` (the Gerber or layer file) when the divisor is 0
// (kDivisionByZero) or the result does not fit a float (kNumberTooLarge): neither an
// infinity nor a NaN ever reaches the screen, the plotter or a file.
inline float convertCoordinate(float value, float divisor, const std::string& source);

// Throws the error that convertCoordinate stops with.
[[noreturn]] void coordinateFault(float divisor, const std::string& source);

float convertCoordinate(float value, float divisor, const std::string& source) {
    // Nearly every coordinate is a whole number and the divisor often 1: the value is
    // then its own result, known long before a division and a rounding would give it.
    if (divisor == 1 && value > -0x1p31f && value < 0x1p31f) {
        const auto whole = static_cast<std::int32_t>(value);
        if (static_cast<float>(whole) == value) return static_cast<float>(whole);
    }
    if (divisor == 0) coordinateFault(divisor, source);
    const double converted = std::floor(static_cast<double>(value) / divisor + 0.5);
    if (!(std::fabs(converted) <= FLT_MAX)) coordinateFault(divisor, source);
    return static_cast<float>(converted);
}
