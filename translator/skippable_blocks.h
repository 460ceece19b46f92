// The blocks that the aperture search can pass over without parsing them.
//
// Nearly every block of a photoplot file draws or moves: its D-code, if it has one, is
// D01, D02 or D03, and it holds no M word and no exponent. Such a block adds no
// aperture, does not end the layer and cannot hold a number too large, so the search
// learns nothing from it. A byte matters to the search when the block that holds it may tell it
// something:
//   - an "M" (M00, M01 and M02 end the layer);
//   - an exponent marker "E", "e" or "d" (a number too large is an error);
//   - a "D" not followed by "0", one of "1", "2", "3" and a byte that is no digit: the
//     D-code of the block may be an aperture, or a "D" after a number may be an
//     exponent larger than 3 ("X1D0200" is 1 times ten to the 200th).
// A block without a byte that matters gives D 1, 2, 3 or none, M none, and finite numbers,
// whichever of its "D" is the first.
#pragma once

#include <cstddef>

// Bytes after `size` that skippableLength may read.
inline constexpr std::size_t kSkippableLookPast = 19;

// The place of the first byte that matters of the `size` bytes at `text`, or `size` when there is
// none. The three bytes after the last one count for a "D" there.
std::size_t skippableLength(const char* text, std::size_t size);

// The same, a byte at a time: the twin the tests hold skippableLength against.
std::size_t skippableLengthByteByByte(const char* text, std::size_t size);
