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

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// The two characters of `pair` (0..99) as the low 16 bits, the first in the lowest byte.
std::uint64_t pairBytes(std::uint32_t pair) {
    std::uint16_t bytes;
    std::memcpy(&bytes, &kDigitPairs[2 * pair], 2);
    return bytes;
}

// The digits of `value` at `out` (which has room for 20); gives their end. Below 10^8,
// which takes in nearly every coordinate, all eight places are put together in one
// register whatever the length and the leading zeros shifted out, so the length costs
// no branch and the eight bytes go out in one store.
char* writeWholeNumber(char* out, std::uint64_t value) {
    if (value >= 100000000) return std::to_chars(out, out + 20, value).ptr;
    const auto small = static_cast<std::uint32_t>(value);
    const std::uint32_t high = small / 10000;
    const std::uint32_t low = small % 10000;
    const std::uint64_t places = pairBytes(high / 100) | pairBytes(high % 100) << 16 |
                                 pairBytes(low / 100) << 32 | pairBytes(low % 100) << 48;
    const int length = 1 + (small >= 10) + (small >= 100) + (small >= 1000) + (small >= 10000) +
                       (small >= 100000) + (small >= 1000000) + (small >= 10000000);
    const std::uint64_t digits = places >> (8 * (8 - length));
    std::memcpy(out, &digits, sizeof digits);
    return out + length;
}

}  // namespace

char* writeNumberText(char* out, double value) {
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15) {
        // The common case (positions, counters, codes) on a pass's hot path.
        const auto whole = static_cast<std::uint64_t>(magnitude);
        if (static_cast<double>(whole) == magnitude) {
            *out = value < 0 ? '-' : ' ';
            return writeWholeNumber(out + 1, whole);
        }
    }
    const std::string text = numberText(value);
    return std::copy(text.begin(), text.end(), out);
}

void appendNumberText(std::string& text, double value) {
    char digits[kNumberTextRoom];
    text.append(digits, writeNumberText(digits, value));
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

std::string screenNumber(double value) {
    return numberText(value) + " ";
}
