/*
 * Finds the first byte that the aperture search must look at, sixteen bytes at a time, beside a
 * plain loop that applies the same rule to one byte at a time. Both return size when no byte
 * qualifies.
 */
#include "translator/skippable_blocks.h"

#include <bit>
#include <cstdint>

#include "gerber/porting.h"

namespace {

bool mattersToSearch(const char* at) {
    const char c = at[0];
    if (c == 'M' || c == 'E' || c == 'e' || c == 'd') return true;
    const bool digitAfter = at[3] >= '0' && at[3] <= '9';
    return c == 'D' && !(at[1] == '0' && at[2] >= '1' && at[2] <= '3' && !digitAfter);
}

}  // namespace

std::size_t skippableLengthByteByByte(const char* text, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
        if (mattersToSearch(text + at)) return at;
    }
    return size;
}

std::size_t skippableLength(const char* text, std::size_t size) {
    using namespace porting;
    for (std::size_t from = 0; from < size; from += 16) {
        const Bytes16 bytes = loadBytes16(text + from);
        const Bytes16 next = loadBytes16(text + from + 1);
        const Bytes16 afterNext = loadBytes16(text + from + 2);
        const Bytes16 third = loadBytes16(text + from + 3);
        // "D03*" is plain, but in "D035" the third byte after the "D" is a digit, so that "D"
        // matters.
        const Bytes16 plainCode = andNot(within(third, '0', '9'),
                                         (next == sameBytes16('0')) & within(afterNext, '1', '3'));
        Bytes16 matters = andNot(plainCode, bytes == sameBytes16('D'));
        matters = matters | (bytes == sameBytes16('M'));
        // "E" and "e" are one compare with the lower-case bit set.
        matters = matters | ((bytes | sameBytes16(0x20)) == sameBytes16('e'));
        matters = matters | (bytes == sameBytes16('d'));
        const std::uint32_t mask = maskOf(matters);
        if (mask != 0) {
            // Bit n stands for byte from + n, so the lowest set bit is the first match. The last
            // block may run past size: with size 20, a match at 22 returns 20.
            const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(mask));
            return at < size ? at : size;
        }
    }
    return size;
}
