#include "gerber/byte_masks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// Every byte value, at every place of the 32 and next to every other value, gives the
// same mask as the plain loop: a signed compare or a swapped half would not.
TEST(ByteMasksTest, EqualBytesMatchTheByteByByteMask) {
    std::array<unsigned char, 32> bytes{};
    for (int value = 0; value < 256; ++value) {
        for (std::size_t place = 0; place < bytes.size(); ++place) {
            for (std::size_t n = 0; n < bytes.size(); ++n)
                bytes[n] = static_cast<unsigned char>(value + 7 * n + 1);
            bytes[place] = static_cast<unsigned char>(value);
            const auto wanted = static_cast<unsigned char>(value);
            ASSERT_EQ(byte_masks::equalBytes32(bytes.data(), wanted),
                      byte_masks::plainEqualBytes32(bytes.data(), wanted))
                << value << " at " << place;
            ASSERT_NE(byte_masks::equalBytes32(bytes.data(), wanted) & (1u << place), 0u);
        }
    }
    bytes.fill('*');
    EXPECT_EQ(byte_masks::equalBytes32(bytes.data(), '*'), 0xFFFFFFFFu);
    EXPECT_EQ(byte_masks::equalBytes32(bytes.data(), 0), 0u);
}

}  // namespace
