#include "platform/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::string withoutTrailingZeros(std::string digits) {
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits;
}

// Fixed point from the 16 significant digits `digits` and the decimal exponent of
// the first one (value = 0.d1d2... x 10^(exponent + 1)).
std::string fixedPoint(const std::string& digits, int exponent) {
    const int whole = exponent + 1;  // digits before the point, >= 0 here
    std::string text;
    if (whole >= static_cast<int>(digits.size())) {
        text = digits + std::string(whole - digits.size(), '0');
        return text;
    }
    text = digits.substr(0, whole);
    const std::string fraction = withoutTrailingZeros(digits.substr(whole));
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

std::string exponentForm(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    const std::string further = withoutTrailingZeros(digits.substr(1));
    if (!further.empty()) text += "." + further;
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
}

}  // namespace

char* writeNumberTextInFull(char* out, double value) {
    if (std::fabs(value) < 1e15) {
        const auto whole = static_cast<std::uint64_t>(std::fabs(value));
        if (static_cast<double>(whole) == std::fabs(value)) {
            *out = value < 0 ? '-' : ' ';
            return std::to_chars(out + 1, out + kNumberTextRoom, whole).ptr;
        }
    }
    const std::string text = numberText(value);
    return std::copy(text.begin(), text.end(), out);
}

std::string numberText(double value) {
    const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        char digits[kNumberTextRoom];
        return std::string(digits, writeNumberText(digits, value));
    }
    // Callers stop on an overflow before a number is written; this only keeps a
    // slip visible instead of undefined.
    if (!std::isfinite(magnitude)) return sign + (std::isnan(magnitude) ? "nan" : "inf");
    // printf rounds from the exact binary value, half to even, in the default mode.
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.15e", magnitude);
    const std::string_view text(scientific);
    const std::size_t e = text.find('e');
    const std::string digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
    const int exponent = std::atoi(scientific + e + 1);
    // The test is on the rounded value, so 0.09999999999999999 that rounds up to
    // 0.1 is written in fixed point like 0.1 itself.
    if (exponent >= -1) return sign + fixedPoint(digits, exponent);
    return sign + exponentForm(digits, exponent);
}

std::size_t numberTextLengthInFull(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        std::size_t length = 2;  // the sign's place and the first digit
        for (double power = 10; power <= magnitude; power *= 10)
            ++length;
        return length;
    }
    if (!std::isfinite(magnitude)) return 4;
    // The same 16 significant digits as numberText's, rounded alike from the exact
    // binary value: "d.ddddddddddddddde-XX".
    char scientific[40];
    const char* end = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                    std::chars_format::scientific, 15)
                          .ptr;
    const std::string_view text(scientific, static_cast<std::size_t>(end - scientific));
    const std::size_t e = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), end, exponent);
    // The digits up to the last that is not 0 (the first never is).
    std::size_t significant = 16;
    // Digit n, from the second on, stands at text[n], after the point.
    while (significant > 1 && text[significant] == '0')
        --significant;
    if (exponent >= -1) {
        const auto whole = static_cast<std::size_t>(exponent + 1);
        if (whole >= 16) return 1 + whole;
        return 1 + whole + (significant > whole ? 1 + significant - whole : 0);
    }
    return 1 + 1 + (significant > 1 ? significant : 0) + 5;
}

std::string screenNumber(double value) {
    return numberText(value) + " ";
}
