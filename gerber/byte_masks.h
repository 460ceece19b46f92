// Which of 32 bytes equal a given value, as one bit per byte (byte n at bit n): what
// lets the reader find the "*" that ends a short block without a branch per byte.
//
// On x86-64 the mask comes from SSE2, which every such processor has; elsewhere from
// the plain loop, which gives the same bits and is kept for the tests to compare.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_masks {

inline std::uint32_t plainEqualBytes32(const unsigned char* at, unsigned char value) {
    std::uint32_t mask = 0;
    for (unsigned n = 0; n < 32; ++n)
        mask |= static_cast<std::uint32_t>(at[n] == value) << n;
    return mask;
}

inline std::uint32_t equalBytes32(const unsigned char* at, unsigned char value) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    const auto half = [&](const unsigned char* from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    };
    return half(at) | half(at + 16) << 16;
#else
    return plainEqualBytes32(at, value);
#endif
}

// Which of 32 bytes are at most `value`, unsigned: the bytes that can end a command or a
// line ("*", "%", CR, LF) all lie below every letter, digit and sign.
inline std::uint32_t plainAtMostBytes32(const unsigned char* at, unsigned char value) {
    std::uint32_t mask = 0;
    for (unsigned n = 0; n < 32; ++n)
        mask |= static_cast<std::uint32_t>(at[n] <= value) << n;
    return mask;
}

inline std::uint32_t atMostBytes32(const unsigned char* at, unsigned char value) {
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(value));
    const auto half = [&](const unsigned char* from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        // The smaller of each byte and the limit is the byte itself where it is at most.
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, limit), bytes)));
    };
    return half(at) | half(at + 16) << 16;
#else
    return plainAtMostBytes32(at, value);
#endif
}

}  // namespace byte_masks
