/*
 * Finds the first byte the aperture search must look at, sixteen bytes at a time with SSE2 and
 * singly without it. Both routes apply one rule, so a change to mattersToSearch must be repeated
 * in the vector masks.
 */
#include "translator/skippable_blocks.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool mattersToSearch(const char* at) {
    const char c = at[0];
    if (c == 'M' || c == 'E' || c == 'e' || c == 'd') return true;
    return c == 'D' && !(at[1] == '0' && at[2] >= '1' && at[2] <= '3');
}

}  // namespace

std::size_t skippableLengthByteByByte(const char* text, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
        if (mattersToSearch(text + at)) return at;
    }
    return size;
}

std::size_t skippableLength(const char* text, std::size_t size) {
#if defined(__SSE2__)
    const auto load = [](const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    const auto bytesOf = [](char c) { return _mm_set1_epi8(c); };
    // When the last round starts at size - 1, its third load reads 17 bytes past the text, within
    // kSkippableLookPast.
    for (std::size_t from = 0; from < size; from += 16) {
        const __m128i bytes = load(text + from);
        const __m128i next = load(text + from + 1);
        const __m128i afterNext = load(text + from + 2);
        // "1" to "3": the bytes that, less "1", are below 3 (compared as signed bytes
        // after moving the range to the bottom).
        const __m128i oneToThree =
            _mm_cmplt_epi8(_mm_add_epi8(afterNext, bytesOf(static_cast<char>(-128 - '1'))),
                           bytesOf(static_cast<char>(-128 + 3)));
        // The shift adds 79: "1" to "3" become -128 to -126, below the limit -125, while "0"
        // becomes 127 and "4" becomes -125.
        const __m128i plainCode = _mm_and_si128(_mm_cmpeq_epi8(next, bytesOf('0')), oneToThree);
        __m128i matters = _mm_andnot_si128(plainCode, _mm_cmpeq_epi8(bytes, bytesOf('D')));
        matters = _mm_or_si128(matters, _mm_cmpeq_epi8(bytes, bytesOf('M')));
        // "E" and "e" are one compare with the lower-case bit set.
        matters =
            _mm_or_si128(matters, _mm_cmpeq_epi8(_mm_or_si128(bytes, bytesOf(0x20)), bytesOf('e')));
        matters = _mm_or_si128(matters, _mm_cmpeq_epi8(bytes, bytesOf('d')));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(matters));
        if (mask != 0) {
            // Bit 0 is the lowest address, so the trailing zeros count up to the first match.
            const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(mask));
            // The last round can match beyond the text: with size 7, a hit at 9 returns 7.
            return at < size ? at : size;
        }
    }
    return size;
#else
    return skippableLengthByteByByte(text, size);
#endif
}
