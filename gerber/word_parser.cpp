#include "gerber/word_parser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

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

// ---- The words of a block ----

enum Word : std::uint8_t { kD, kG, kX, kY, kI, kJ, kW, kM, kWordCount };

constexpr std::array<char, kWordCount> kLetters = {'D', 'G', 'X', 'Y', 'I', 'J', 'W', 'M'};
constexpr std::array<std::size_t, kWordCount> kWidths = {2, 2, 6, 6, 6, 6, 2, 2};
constexpr std::array<float, kWordCount> kAbsent = {kAbsentCode,  kAbsentCode,  kAbsentCoord,
                                                   kAbsentCoord, kAbsentCoord, kAbsentCoord,
                                                   kAbsentWM,    kAbsentWM};

// Bytes that start no word all share one spare slot after the eight words.
constexpr std::uint8_t kNoWord = kWordCount;

constexpr std::uint32_t bit(unsigned word) {
    return 1u << word;
}

// For every byte value, the word it starts, or kNoWord.
constexpr std::array<std::uint8_t, 256> kWordOfByte = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(kNoWord);
    for (std::uint8_t word = 0; word < kWordCount; ++word) {
        table[static_cast<unsigned char>(kLetters[word])] = word;
    }
    return table;
}();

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

// Any block, byte by byte: what long blocks (comments, parameter blocks, huge runs of
// digits) take.
bool parseAnyBlock(std::string& text, ParsedBlock& block) {
    WordPlaces places;
    // From the back, so that the last write to a word's slot is its first occurrence.
    for (std::size_t at = text.size(); at-- > 0;) {
        const std::uint8_t word = kWordOfByte[static_cast<unsigned char>(text[at])];
        places.first[word] = at;
        places.seen |= bit(word);
    }
    // "S" is none of the word letters, so the replacement moves no other word's place.
    if ((places.seen & bit(kD)) != 0) text[places.first[kD]] = 'S';

    std::array<float, kWordCount> values = kAbsent;
    bool finite = true;
    for (unsigned word = 0; word < kWordCount; ++word) {
        if ((places.seen & bit(word)) == 0) continue;
        const std::size_t from = places.first[word] + 1;
        const char* const start = text.data() + from;
        values[word] = numberAt(start, start + std::min(kWidths[word], text.size() - from));
        if (std::isinf(values[word])) finite = false;
    }
    storeValues(values, block);
    return finite;
}

// ---- Ordinary blocks in one pass ----
// Nearly every block of a photoplot file is a line end and a few words, each a letter,
// maybe a sign, and digits, then the "*": "\r\nX012345Y067890D01*". In such a block
// every number ends at the next letter or at the "*", so one pass from left to right
// can take each letter and its number together. Anything else (a point, an exponent,
// a blank, a letter twice, any other byte) sends the block to parseAnyBlock.

// Takes an ordinary block; false, with nothing changed, for any other.
bool parseOrdinaryBlock(std::string& text, ParsedBlock& block) {
    // The string's own terminating zero ends every loop below: it is neither a digit,
    // a sign, a letter nor the "*".
    if (text.empty() || text.back() != '*') return false;
    const char* at = text.c_str();
    const char* const last = at + text.size() - 1;
    while (*at == '\r' || *at == '\n')
        ++at;

    std::array<float, kWordCount> values = kAbsent;
    std::uint32_t seen = 0;
    std::size_t dPlace = 0;
    while (at != last) {
        const std::uint8_t word = kWordOfByte[static_cast<unsigned char>(*at)];
        if (word == kNoWord || (seen & bit(word)) != 0) return false;
        seen |= bit(word);
        if (word == kD) dPlace = static_cast<std::size_t>(at - text.c_str());
        ++at;
        // The word's characters: its width, sign included; digits past it are cut off.
        std::size_t left = kWidths[word];
        const bool negative = *at == '-';
        if (negative || *at == '+') {
            ++at;
            --left;
        }
        // The digits within the width.
        const std::size_t window = std::min(left, static_cast<std::size_t>(last - at));
        std::int32_t digits = 0;
        std::size_t run = 0;
        while (run < window && isDigit(at[run])) {
            digits = digits * 10 + (at[run] - '0');
            ++run;
        }
        at += run;
        while (isDigit(*at))
            ++at;  // digits past the width are cut off
        values[word] = static_cast<float>(negative ? -digits : digits);
    }
    if ((seen & bit(kD)) != 0) text[dPlace] = 'S';
    storeValues(values, block);
    return true;
}

}  // namespace

float textToNumber(std::string_view text) {
    return numberAt(text.data(), text.data() + text.size());
}

bool parseBlock(std::string& text, ParsedBlock& block) {
    return parseOrdinaryBlock(text, block) || parseAnyBlock(text, block);
}
