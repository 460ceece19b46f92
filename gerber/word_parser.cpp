#include "gerber/word_parser.h"

#include "gerber/porting.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// ---- Text to number ----

constexpr int kMaxDigits = 18;  // still exact in a 64-bit integer
constexpr int kMaxExponent = 324;
constexpr int kMaxPower = 306;
constexpr int kExactPowers = 27;  // 10^27 = 2^27 * 5^27 still fits a long double's 64 bits

// Extended-precision values from here up round to an infinity as a float: the point half
// way between the largest float and 2^128 (a tie goes to the even neighbour, infinity).
constexpr long double kFloatOverflow = 0x1p128L - 0x1p103L;

constexpr std::array<long double, kExactPowers + 1> kPowersOfTen = [] {
    std::array<long double, kExactPowers + 1> powers{};
    long double power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

long double powerOfTen(int exponent) {
    if (exponent <= kExactPowers) return kPowersOfTen[static_cast<std::size_t>(exponent)];
    return std::pow(10.0L, static_cast<long double>(exponent));
}

bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') <= 9;
}

// E, e, D and d, and nothing else, become e or d with the lower-case bit set.
bool isExponentMarker(char c) {
    return (c | 0x20) == 'e' || (c | 0x20) == 'd';
}

// textToNumber over the bytes from `at` to `end`.
float numberAt(const char* at, const char* const end) {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\n'))
        ++at;

    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }

    std::uint64_t digits = 0;
    int digitCount = 0;
    for (; at < end && isDigit(*at); ++at) {
        if (++digitCount > kMaxDigits) return 0;
        digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
    }
    int fractionDigits = 0;
    if (at < end && *at == '.') {
        for (++at; at < end && isDigit(*at); ++at) {
            if (++digitCount > kMaxDigits) return 0;
            digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
            ++fractionDigits;
        }
    }
    if (digitCount == 0) return 0;

    int exponent = 0;
    if (at < end && isExponentMarker(*at)) {
        ++at;
        bool negativeExponent = false;
        if (at < end && (*at == '+' || *at == '-')) {
            negativeExponent = *at == '-';
            ++at;
        }
        if (at == end || !isDigit(*at)) return 0;
        for (; at < end && isDigit(*at); ++at) {
            exponent = exponent * 10 + (*at - '0');
            if (exponent > kMaxExponent) return 0;
        }
        if (negativeExponent) exponent = -exponent;
    }

    const int power = exponent - fractionDigits;
    if (power < -kMaxPower || power > kMaxPower || digits == 0) return 0;
    // A whole number of up to 18 digits turns into the nearest float directly, exactly
    // as it would through extended precision.
    if (power == 0) {
        const auto whole = static_cast<float>(static_cast<std::int64_t>(digits));
        return negative ? -whole : whole;
    }

    auto value = static_cast<long double>(static_cast<std::int64_t>(digits));
    value = power > 0 ? value * powerOfTen(power) : value / powerOfTen(-power);
    if (value >= kFloatOverflow) {
        return negative ? -std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::infinity();
    }
    const auto rounded = static_cast<float>(value);
    if (rounded == 0) return 0;  // too small for a float: plain zero, never a negative one
    return negative ? -rounded : rounded;
}

// ---- The words of a block (ordinary_block.h has their letters and widths) ----

using namespace word_parser;

constexpr std::array<float, kWordCount> kAbsent = {kAbsentCode,  kAbsentCode,  kAbsentCoord,
                                                   kAbsentCoord, kAbsentCoord, kAbsentCoord,
                                                   kAbsentWM,    kAbsentWM};

// Where each word's letter first stands in a block; `seen` has a bit for every word found.
struct WordPlaces {
    std::array<std::size_t, kWordCount + 1> first;
    std::uint32_t seen = 0;
};

void storeValues(const std::array<float, kWordCount>& values, ParsedBlock& block) {
    block.d = values[kD];
    block.g = values[kG];
    block.x = values[kX];
    block.y = values[kY];
    block.i = values[kI];
    block.j = values[kJ];
    block.w = values[kW];
    block.m = values[kM];
}

}  // namespace

bool parseAnyBlock(BlockText text, ParsedBlock& block) {
    WordPlaces places;
    // From the back, so that the last write to a word's slot is its first occurrence.
    for (std::size_t at = text.size; at-- > 0;) {
        const std::uint8_t word = kWordOfByte[static_cast<unsigned char>(text.data[at])];
        places.first[word] = at;
        places.seen |= bit(word);
    }
    // "S" is none of the word letters, so the replacement moves no other word's place.
    if ((places.seen & bit(kD)) != 0) text.data[places.first[kD]] = 'S';

    std::array<float, kWordCount> values = kAbsent;
    bool finite = true;
    for (unsigned word = 0; word < kWordCount; ++word) {
        if ((places.seen & bit(word)) == 0) continue;
        const std::size_t from = places.first[word] + 1;
        const char* const start = text.data + from;
        values[word] = numberAt(start, start + std::min(kWidths[word], text.size - from));
        if (std::isinf(values[word])) finite = false;
    }
    storeValues(values, block);
    return finite;
}

float textToNumber(std::string_view text) {
    return numberAt(text.data(), text.data() + text.size());
}

bool parseBlock(std::string& text, ParsedBlock& block) {
    return parseBlock(BlockText{text.data(), text.size()}, block);
}

// Only an exponent can make a word's number too large: six characters of digits stay
// below a million. A short block without "E", "e" or "d" and with one "D" at most (the
// first is replaced, a second would be an exponent) has none, so its two codes are all
// there is to take; any other block goes through parseBlock.
bool parseCodes(BlockText text, float& d, float& m) {
    if (text.size <= kBlockWindow) {
        const auto* const first = reinterpret_cast<const unsigned char*>(text.data);
        const std::uint32_t inBlock = text.size == 32 ? 0xFFFFFFFF : (1u << text.size) - 1;
        const std::uint32_t dPlaces = porting::equalBytes32(first, 'D') & inBlock;
        const std::uint32_t exponents =
            (porting::equalBytes32(first, 'E') | porting::equalBytes32(first, 'e') |
             porting::equalBytes32(first, 'd')) &
            inBlock;
        // Looked at before the "S" is written: a wide read of a byte just written waits
        // for the write to finish.
        const std::uint32_t mPlaces = porting::equalBytes32(first, 'M') & inBlock;
        if (exponents == 0 && (dPlaces & (dPlaces - 1)) == 0) {
            const auto codeAfter = [&](std::uint32_t places, float absent) {
                if (places == 0) return absent;
                const auto from = static_cast<std::size_t>(std::countr_zero(places)) + 1;
                // Two digits before the "*", the common case, or whatever textToNumber
                // makes of the two characters.
                if (from + 2 < text.size) {
                    const auto tens = static_cast<unsigned>(first[from] - '0');
                    const auto ones = static_cast<unsigned>(first[from + 1] - '0');
                    if (tens <= 9 && ones <= 9) return static_cast<float>(10 * tens + ones);
                }
                return numberAt(text.data + from, text.data + std::min(text.size, from + 2));
            };
            if (dPlaces != 0) text.data[std::countr_zero(dPlaces)] = 'S';
            d = codeAfter(dPlaces, kAbsentCode);
            m = codeAfter(mPlaces, kAbsentWM);
            return true;
        }
    }
    ParsedBlock block;
    const bool finite = parseBlock(text, block);
    d = block.d;
    m = block.m;
    return finite;
}
