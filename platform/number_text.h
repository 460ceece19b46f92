// The one rule by which every number becomes text: on the screen, inside plotter
// commands and in the files ktx writes.
//
// The text starts with a sign position (a blank for zero and positive values, "-"
// for negative ones). Zero is "0" and a whole number below 10^15 in magnitude is its
// digits. Any other value is rounded, half to even, to 16 significant digits from
// its exact binary value; from 0.1 up it is written in fixed point without a "0"
// before the point and without trailing zeros (" .5", " 1234.5"), below 0.1 as the
// first digit, the further digits, "E", the exponent's sign and three exponent
// digits (" 6.25E-002").
//
// A float argument is widened exactly, so the single nearest to 2.1 gives
// " 2.099999904632568"; a value computed in double is written as computed.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// The form used inside commands and record lines: no trailing blank.
std::string numberText(double value);

// The same, written at `out`, which has room for kNumberTextRoom characters; gives the
// end of what was written. Whole numbers, the bulk of a pass's output, take no string.
// The room holds the longest text of any value: a float needs 40 characters, but a
// value computed in double may be as large as the largest double, whose fixed-point
// text is its sign and 309 digits.
inline constexpr int kNumberTextRoom = 310;
inline char* writeNumberText(char* out, double value);

// What writeNumberText does for any value but a whole number below 10^7.
char* writeNumberTextInFull(char* out, double value);

// The length of numberText(value), without making the text: what a plot sends is
// counted by the million numbers (kxd's plot time).
inline std::size_t numberTextLength(double value);

// What numberTextLength does for any value but a whole number below 10^7.
std::size_t numberTextLengthInFull(double value);

// The form shown on the screen or written alone on a line: one trailing blank.
std::string screenNumber(double value);

namespace number_text {

// "00" to "99".
inline constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// The two characters of `pair` (0..99) as the low 16 bits, the first in the lowest byte.
inline std::uint64_t pairBytes(std::uint32_t pair) {
    std::uint16_t bytes;
    std::memcpy(&bytes, &kDigitPairs[2 * pair], 2);
    return bytes;
}

}  // namespace number_text

// The text of a whole number of magnitude below 10^7, which takes in nearly every
// coordinate and count of a pass: the sign position and up to seven digits, eight
// characters at most, as the bytes of one register (the first character lowest) and
// their number. False for any other value. All eight places are put together whatever
// the length and the leading zeros shifted out, so the length costs no branch.
inline bool shortNumberText(double value, std::uint64_t& bytes, int& length) {
    using number_text::pairBytes;
    const double magnitude = std::fabs(value);
    if (!(magnitude < 10000000)) return false;
    const auto small = static_cast<std::uint32_t>(magnitude);
    if (static_cast<double>(small) != magnitude) return false;
    const std::uint32_t high = small / 10000;
    const std::uint32_t low = small % 10000;
    const std::uint64_t places = pairBytes(high / 100) | pairBytes(high % 100) << 16 |
                                 pairBytes(low / 100) << 32 | pairBytes(low % 100) << 48;
    const int digits = 1 + (small >= 10) + (small >= 100) + (small >= 1000) + (small >= 10000) +
                       (small >= 100000) + (small >= 1000000);
    bytes = places >> (8 * (8 - digits)) << 8 | (value < 0 ? '-' : ' ');
    length = digits + 1;
    return true;
}

std::size_t numberTextLength(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude < 10000000) {
        const auto small = static_cast<std::uint32_t>(magnitude);
        if (static_cast<double>(small) == magnitude) {
            return std::size_t{2} + (small >= 10) + (small >= 100) + (small >= 1000) +
                   (small >= 10000) + (small >= 100000) + (small >= 1000000);
        }
    }
    return numberTextLengthInFull(value);
}

char* writeNumberText(char* out, double value) {
    std::uint64_t bytes = 0;
    int length = 0;
    if (!shortNumberText(value, bytes, length)) return writeNumberTextInFull(out, value);
    std::memcpy(out, &bytes, sizeof bytes);
    return out + length;
}
