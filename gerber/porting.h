// The porting header: every difference between processors lives here, and nothing else
// in the project may include a processor's own header (emmintrin.h, immintrin.h and
// their kind), test a processor's macro (__SSE2__, __x86_64__) or use its instructions.
// A fast path that needs such a thing asks for it here, and each has a portable twin
// beside it that gives the same result. A build with KPX_PORTABLE defined (the portable
// preset, which CI runs too) takes the portable twins everywhere, so that the programs
// are built and tested without any of this as well; and the tests hold each fast path
// against its twin.
//
// What is here:
// - Byte masks: which of 32 bytes equal a value, or are at most one, as one bit per
//   byte (byte n at bit n): what lets the readers find the "*" that ends a short block
//   without a branch per byte. On x86-64 they come from SSE2, which every such
//   processor has; elsewhere from the plain loop.
// - Sixteen bytes compared at once (Bytes16), for ktx's search of the blocks that
//   matter to it: SSE2's registers on x86-64, elsewhere an array and plain loops.
// - Stores past the caches, for a batch of objects that another processor (kxd's
//   writer thread) reads next: on x86-64 a store that waits for no cache line, and the
//   fence that makes such stores seen before the batch is handed over; elsewhere plain
//   stores, which the lock of the hand-over orders.
#pragma once

#include <cstdint>

#if !defined(KPX_PORTABLE) && defined(__SSE2__)
#define KPX_PORTING_SSE2 1
#include <emmintrin.h>
#endif
#if !defined(KPX_PORTABLE) && defined(__x86_64__)
#define KPX_PORTING_STREAMING_STORES 1
#endif

namespace porting {

inline std::uint32_t plainEqualBytes32(const unsigned char* at, unsigned char value) {
    std::uint32_t mask = 0;
    for (unsigned n = 0; n < 32; ++n)
        mask |= static_cast<std::uint32_t>(at[n] == value) << n;
    return mask;
}

inline std::uint32_t equalBytes32(const unsigned char* at, unsigned char value) {
#if defined(KPX_PORTING_SSE2)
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
#if defined(KPX_PORTING_SSE2)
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

// Sixteen bytes, each compared, combined and tested at once. A comparison gives 0xff in
// each byte where it holds and 0 where it does not; maskOf gives one bit a byte (byte n
// at bit n), which is non-zero where any byte holds.
#if defined(KPX_PORTING_SSE2)
struct Bytes16 {
    __m128i bits;
};

inline Bytes16 loadBytes16(const char* at) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))};
}
inline Bytes16 sameBytes16(char value) {
    return {_mm_set1_epi8(value)};
}
inline Bytes16 operator==(Bytes16 a, Bytes16 b) {
    return {_mm_cmpeq_epi8(a.bits, b.bits)};
}
inline Bytes16 operator|(Bytes16 a, Bytes16 b) {
    return {_mm_or_si128(a.bits, b.bits)};
}
inline Bytes16 operator&(Bytes16 a, Bytes16 b) {
    return {_mm_and_si128(a.bits, b.bits)};
}
// The bytes of `b` where `a` is 0.
inline Bytes16 andNot(Bytes16 a, Bytes16 b) {
    return {_mm_andnot_si128(a.bits, b.bits)};
}
// The bytes from `low` to `high`, as unsigned bytes: less `low`, at most the span.
inline Bytes16 within(Bytes16 a, unsigned char low, unsigned char high) {
    const __m128i moved = _mm_sub_epi8(a.bits, _mm_set1_epi8(static_cast<char>(low)));
    const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
    return {_mm_cmpeq_epi8(_mm_min_epu8(moved, span), moved)};
}
inline std::uint32_t maskOf(Bytes16 a) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(a.bits));
}
#else
struct Bytes16 {
    unsigned char bytes[16];
};

template <typename Each>
inline Bytes16 eachByte16(Each each) {
    Bytes16 result{};
    for (unsigned n = 0; n < 16; ++n)
        result.bytes[n] = each(n);
    return result;
}
inline Bytes16 loadBytes16(const char* at) {
    return eachByte16([&](unsigned n) { return static_cast<unsigned char>(at[n]); });
}
inline Bytes16 sameBytes16(char value) {
    return eachByte16([&](unsigned) { return static_cast<unsigned char>(value); });
}
inline Bytes16 operator==(Bytes16 a, Bytes16 b) {
    return eachByte16(
        [&](unsigned n) -> unsigned char { return a.bytes[n] == b.bytes[n] ? 0xff : 0; });
}
inline Bytes16 operator|(Bytes16 a, Bytes16 b) {
    return eachByte16([&](unsigned n) -> unsigned char { return a.bytes[n] | b.bytes[n]; });
}
inline Bytes16 operator&(Bytes16 a, Bytes16 b) {
    return eachByte16([&](unsigned n) -> unsigned char { return a.bytes[n] & b.bytes[n]; });
}
inline Bytes16 andNot(Bytes16 a, Bytes16 b) {
    return eachByte16([&](unsigned n) -> unsigned char { return ~a.bytes[n] & b.bytes[n]; });
}
inline Bytes16 within(Bytes16 a, unsigned char low, unsigned char high) {
    return eachByte16([&](unsigned n) -> unsigned char {
        return a.bytes[n] >= low && a.bytes[n] <= high ? 0xff : 0;
    });
}
inline std::uint32_t maskOf(Bytes16 a) {
    std::uint32_t mask = 0;
    for (unsigned n = 0; n < 16; ++n)
        mask |= static_cast<std::uint32_t>(a.bytes[n] >> 7) << n;
    return mask;
}
#endif

// True where storeWordPastCaches goes past the caches; elsewhere a caller copies as it
// would without it (the portable twin).
#if defined(KPX_PORTING_STREAMING_STORES)
inline constexpr bool kStoresPastCaches = true;
#else
inline constexpr bool kStoresPastCaches = false;
#endif

// Stores the eight bytes of `value` at `at` past the caches, where kStoresPastCaches:
// the line is not fetched into this processor's cache first, nor taken from the cache
// of the processor that read it last. Elsewhere a plain store.
inline void storeWordPastCaches(long long* at, long long value) {
#if defined(KPX_PORTING_STREAMING_STORES)
    _mm_stream_si64(at, value);
#else
    *at = value;
#endif
}

// Makes every store past the caches before it seen by the other processors before any
// store after it: before a batch written that way is handed over.
inline void fenceStoresPastCaches() {
#if defined(KPX_PORTING_STREAMING_STORES)
    _mm_sfence();
#endif
}

}  // namespace porting
