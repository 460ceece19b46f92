#include "gerber/word_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// ---- Ordinary blocks, eight bytes at a time ----
// Nearly every block of a photoplot file is short ("X012345Y067890D01*" and a line end)
// and mostly digits. Looking at eight of its bytes in one 64-bit word finds the few
// letters among them and reads a word's digits without a test for every byte. Each
// byte is worked on within its own eight bits: no step carries into the next byte.
// The first byte of the text sits in the lowest bits, so this road is for
// little-endian machines only; others take parseAnyBlock.

constexpr std::size_t kShortBlock = 48;
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

std::uint64_t eightBytesAt(const char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

// The high bit of every byte that holds an upper-case letter A..Z.
std::uint64_t upperCaseBytes(std::uint64_t bytes) {
    const std::uint64_t low7 = bytes & ~kHighBits;
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kEachByte;      // high bit: at least A
    const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kEachByte;  // high bit: beyond Z
    return fromA & ~pastZ & ~bytes & kHighBits;
}

// The high bit of every byte that is not a digit 0..9.
std::uint64_t nonDigitBytes(std::uint64_t bytes) {
    const std::uint64_t offset = bytes ^ 0x30 * kEachByte;  // a digit becomes 0..9
    return (((offset & ~kHighBits) + 0x76 * kEachByte) | offset) & kHighBits;
}

struct PlainNumber {
    float value;
    bool plain;  // false: the characters need the full conversion
};

// The value of a word's characters (the first in the lowest byte, zero bytes after the
// last) when they are an optional sign and digits ended by the word's width or by a
// byte that cannot go on with a number: the "S" of the D-code, the next letter, the
// "*". Anything else (a point, an exponent, a leading blank, no digit) is not plain.
// Written without branches: which words a block holds, and their signs, vary from
// block to block in a way no branch predictor can follow.
PlainNumber plainWholeNumber(std::uint64_t characters) {
    const auto firstByte = static_cast<char>(characters & 0xFF);
    const bool sign = (firstByte == '-') | (firstByte == '+');
    const bool negative = firstByte == '-';
    characters >>= 8 * static_cast<unsigned>(sign);
    // A word has at most 6 characters, so the top bytes are zero, no digit.
    const int digitCount = std::countr_zero(nonDigitBytes(characters)) / 8;
    const auto after = static_cast<char>((characters >> (8 * digitCount)) & 0xFF);
    const bool plain = (digitCount != 0) & (after != '.') & !isExponentMarker(after);

    // The digits move up to the top bytes with zeros (leading zeros) below them; then
    // pairs, then fours, then all eight are combined, the first digit the highest.
    std::uint64_t digits = ((characters & 0x0F * kEachByte) << (8 * (7 - digitCount))) << 8;
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
              (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
             32;
    const auto whole = static_cast<float>(static_cast<std::int64_t>(digits));
    return {negative && digits != 0 ? -whole : whole, plain};
}

bool parseShortBlock(std::string& text, ParsedBlock& block) {
    const std::size_t size = text.size();
    const char* const begin = text.data();
    // The text as 64-bit words with zero bytes after its end, so a word's characters
    // can be taken out of two neighbouring ones; zeros are neither letters nor digits.
    std::array<std::uint64_t, kShortBlock / 8 + 2> chunks;
    const std::size_t full = size / 8;
    const std::size_t rest = size % 8;
    for (std::size_t chunk = 0; chunk < full; ++chunk)
        chunks[chunk] = eightBytesAt(begin + 8 * chunk);
    if (rest == 0) {
        chunks[full] = 0;
    } else if (full > 0) {
        chunks[full] = eightBytesAt(begin + size - 8) >> (8 * (8 - rest));
    } else {
        chunks[full] = 0;
        for (std::size_t at = 0; at < rest; ++at) {
            chunks[full] |= std::uint64_t{static_cast<unsigned char>(begin[at])} << (8 * at);
        }
    }
    chunks[full + 1] = 0;

    WordPlaces places;
    places.seen = bit(kNoWord);  // letters that start no word are passed over
    for (std::size_t chunk = 0; chunk * 8 < size; ++chunk) {
        for (std::uint64_t letters = upperCaseBytes(chunks[chunk]); letters != 0;
             letters &= letters - 1) {
            const std::size_t at =
                chunk * 8 + static_cast<std::size_t>(std::countr_zero(letters) / 8);
            const std::uint8_t word = kWordOfByte[static_cast<unsigned char>(begin[at])];
            if ((places.seen & bit(word)) == 0) places.first[word] = at;
            places.seen |= bit(word);
        }
    }
    if ((places.seen & bit(kD)) != 0) {
        const std::size_t at = places.first[kD];
        text[at] = 'S';
        chunks[at / 8] ^= std::uint64_t{'D' ^ 'S'} << (8 * (at % 8));
    }

    bool finite = true;
    const auto value = [&](Word word) {
        const bool present = (places.seen & bit(word)) != 0;
        // An absent word reads the zeros after the text and is thrown away below.
        const std::size_t from = present ? places.first[word] + 1 : size;
        const std::size_t shift = 8 * (from % 8);
        const std::uint64_t characters =
            ((chunks[from / 8] >> shift) | ((chunks[from / 8 + 1] << 1) << (63 - shift))) &
            ((std::uint64_t{1} << (8 * kWidths[word])) - 1);
        PlainNumber number = plainWholeNumber(characters);
        if (present && !number.plain) {
            number.value =
                numberAt(begin + from, begin + from + std::min(kWidths[word], size - from));
            if (std::isinf(number.value)) finite = false;
        }
        return present ? number.value : kAbsent[word];
    };
    block.d = value(kD);
    block.g = value(kG);
    block.x = value(kX);
    block.y = value(kY);
    // Arc offsets, W and M come in few blocks: one test passes over all four.
    if ((places.seen & (bit(kI) | bit(kJ) | bit(kW) | bit(kM))) != 0) {
        block.i = value(kI);
        block.j = value(kJ);
        block.w = value(kW);
        block.m = value(kM);
    } else {
        block.i = kAbsentCoord;
        block.j = kAbsentCoord;
        block.w = kAbsentWM;
        block.m = kAbsentWM;
    }
    return finite;
}

}  // namespace

float textToNumber(std::string_view text) {
    return numberAt(text.data(), text.data() + text.size());
}

bool parseBlock(std::string& text, ParsedBlock& block) {
    if constexpr (std::endian::native == std::endian::little) {
        if (text.size() <= kShortBlock) return parseShortBlock(text, block);
    }
    return parseAnyBlock(text, block);
}
