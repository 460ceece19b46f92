// The word parser's path for ordinary blocks: the words of a block and their widths,
// and the one pass from left to right that takes nearly every block of a photoplot
// file. It is inlined into every pass (parseBlock, word_parser.h): a call into another
// file for each block makes the pass keep the reader's place in memory instead of in
// registers, which slows every pass (docs/measurements.md).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "gerber/block_text.h"
#include "gerber/parsed_block.h"

namespace word_parser {

enum Word : std::uint8_t { kD, kG, kX, kY, kI, kJ, kW, kM, kWordCount };

constexpr std::array<char, kWordCount> kLetters = {'D', 'G', 'X', 'Y', 'I', 'J', 'W', 'M'};
constexpr std::array<std::size_t, kWordCount> kWidths = {2, 2, 6, 6, 6, 6, 2, 2};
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

// Nearly every block of a photoplot file is a line end and a few words, each a letter,
// maybe a sign, and digits, then the "*": "\r\nX012345Y067890D01*". In such a block
// every number ends at the next letter or at the "*", so one pass from left to right
// can take each letter and its number together. Anything else (a point, an exponent,
// a blank, a letter twice, more digits than the word's width, any other byte) sends
// the block to parseAnyBlock.
//
// The pass reads the text a byte at a time and never past the "*". Each word's digits
// are taken by a fixed run of steps, one for each character of its width, so that a
// plot's blocks, which repeat the same few shapes, keep the branches well predicted.
// (Taking the digits eight at a time, or finding all letters of a block at once, needs
// more instructions a word than this and ran slower on the same files.)

// The field of each word.
constexpr std::array<float ParsedBlock::*, kWordCount> kField = {
    &ParsedBlock::d, &ParsedBlock::g, &ParsedBlock::x, &ParsedBlock::y,
    &ParsedBlock::i, &ParsedBlock::j, &ParsedBlock::w, &ParsedBlock::m};

// The digits from `at` on, as many as `place` has entries at most: their value; `at`
// moves past them.
template <std::size_t... place>
[[gnu::always_inline]] inline std::int32_t takeDigits(const unsigned char*& at,
                                                      std::index_sequence<place...> /*places*/) {
    const unsigned char* const from = at;
    std::int32_t value = 0;
    const auto take = [&](std::size_t offset) {
        const std::uint32_t digit = static_cast<std::uint32_t>(from[offset]) - '0';
        if (digit > 9) return false;
        value = value * 10 + static_cast<std::int32_t>(digit);
        at = from + offset + 1;
        return true;
    };
    (take(place) && ...);  // stops at the first byte that is no digit
    return value;
}

// The number of the word whose letter is at `at`: `width` characters at most, a sign
// included. `at` ends after its last digit taken.
template <std::size_t width>
[[gnu::always_inline]] inline std::int32_t wordNumber(const unsigned char*& at) {
    const unsigned char sign = at[1];
    if (sign == '-' || sign == '+') {
        at += 2;
        const std::int32_t value = takeDigits(at, std::make_index_sequence<width - 1>{});
        return sign == '-' ? -value : value;
    }
    at += 1;
    return takeDigits(at, std::make_index_sequence<width>{});
}

// Takes an ordinary block; false, with the text unchanged, for any other.
[[gnu::always_inline]] inline bool parseOrdinaryBlock(BlockText text, ParsedBlock& block) {
    const std::size_t size = text.size;
    if (size == 0) return false;
    const auto* const first = reinterpret_cast<const unsigned char*>(text.data);
    const unsigned char* const last = first + size - 1;
    if (*last != '*') return false;
    // The "*" ends every scan below: it is neither a line end, a digit, a sign nor a
    // letter.
    const unsigned char* at = first;
    if (at[0] == '\r' && at[1] == '\n') at += 2;
    while (*at == '\r' || *at == '\n')
        ++at;

    block = ParsedBlock{};
    std::uint32_t seen = bit(kNoWord);  // a byte that starts no word counts as seen
    const unsigned char* dPlace = nullptr;
    while (at != last) {
        // After a word's digits comes the next letter or the "*"; a digit past the
        // width or any other byte is no word and ends the pass.
        const std::uint8_t word = kWordOfByte[*at];
        if ((seen & bit(word)) != 0) return false;
        seen |= bit(word);
        std::int32_t value = 0;
        if (kWidths[word] == 6) {
            value = wordNumber<6>(at);
        } else {
            if (word == kD) dPlace = at;
            value = wordNumber<2>(at);
        }
        block.*kField[word] = static_cast<float>(value);
    }
    if (dPlace != nullptr) text.data[dPlace - first] = 'S';
    return true;
}

}  // namespace word_parser
