#include "gerber/word_parser.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kMaxDigits = 18;    // still exact in a 64-bit integer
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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The words a block can carry, in the order they are taken.
struct Word {
    char letter;
    std::size_t width;  // characters converted after the letter
    float absent;
    float ParsedBlock::*field;
};

constexpr std::array<Word, 8> kWords = {{
    {'D', 2, kAbsentCode, &ParsedBlock::d},
    {'G', 2, kAbsentCode, &ParsedBlock::g},
    {'X', 6, kAbsentCoord, &ParsedBlock::x},
    {'Y', 6, kAbsentCoord, &ParsedBlock::y},
    {'I', 6, kAbsentCoord, &ParsedBlock::i},
    {'J', 6, kAbsentCoord, &ParsedBlock::j},
    {'W', 2, kAbsentWM, &ParsedBlock::w},
    {'M', 2, kAbsentWM, &ParsedBlock::m},
}};
constexpr std::size_t kDWord = 0;

constexpr std::uint8_t kNoWord = 0xFF;

// For every byte value, the index of the word it starts, or kNoWord.
constexpr std::array<std::uint8_t, 256> kWordOfByte = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(kNoWord);
    for (std::size_t word = 0; word < kWords.size(); ++word) {
        table[static_cast<unsigned char>(kWords[word].letter)] = static_cast<std::uint8_t>(word);
    }
    return table;
}();

}  // namespace

float textToNumber(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\n')) ++at;

    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }

    std::uint64_t digits = 0;
    int digitCount = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; at < end; ++at) {
        if (isDigit(*at)) {
            if (++digitCount > kMaxDigits) return 0;
            digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
            if (point) ++fractionDigits;
        } else if (*at == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digitCount == 0) return 0;

    int exponent = 0;
    if (at < end && (*at == 'E' || *at == 'e' || *at == 'D' || *at == 'd')) {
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

    long double value = static_cast<long double>(digits);
    value = power >= 0 ? value * powerOfTen(power) : value / powerOfTen(-power);
    if (value >= kFloatOverflow) {
        return negative ? -std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::infinity();
    }
    const auto rounded = static_cast<float>(value);
    if (rounded == 0) return 0;  // too small for a float: plain zero, never a negative one
    return negative ? -rounded : rounded;
}

bool parseBlock(std::string& text, ParsedBlock& block) {
    constexpr std::size_t kNotFound = std::string::npos;
    std::array<std::size_t, kWords.size()> first;
    first.fill(kNotFound);
    std::size_t missing = kWords.size();
    for (std::size_t at = 0; at < text.size() && missing > 0; ++at) {
        const std::uint8_t word = kWordOfByte[static_cast<unsigned char>(text[at])];
        if (word != kNoWord && first[word] == kNotFound) {
            first[word] = at;
            --missing;
        }
    }

    // "S" is none of the word letters, so the replacement moves no other word's place.
    if (first[kDWord] != kNotFound) text[first[kDWord]] = 'S';

    const std::string_view blockText = text;
    bool finite = true;
    for (std::size_t word = 0; word < kWords.size(); ++word) {
        float value = kWords[word].absent;
        if (first[word] != kNotFound) {
            value = textToNumber(blockText.substr(first[word] + 1, kWords[word].width));
            if (std::isinf(value)) finite = false;
        }
        block.*kWords[word].field = value;
    }
    return finite;
}
