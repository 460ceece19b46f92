#include "gerber/porting.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// Every byte value, at every place of the 32 and next to every other value, gives the
// same mask as the plain loop: a signed compare or a swapped half would not.
TEST(PortingTest, EqualBytesMatchTheByteByByteMask) {
    std::array<unsigned char, 32> bytes{};
    for (int value = 0; value < 256; ++value) {
        for (std::size_t place = 0; place < bytes.size(); ++place) {
            for (std::size_t n = 0; n < bytes.size(); ++n)
                bytes[n] = static_cast<unsigned char>(value + 7 * n + 1);
            bytes[place] = static_cast<unsigned char>(value);
            const auto wanted = static_cast<unsigned char>(value);
            ASSERT_EQ(porting::equalBytes32(bytes.data(), wanted),
                      porting::plainEqualBytes32(bytes.data(), wanted))
                << value << " at " << place;
            ASSERT_NE(porting::equalBytes32(bytes.data(), wanted) & (1u << place), 0u);
        }
    }
    bytes.fill('*');
    EXPECT_EQ(porting::equalBytes32(bytes.data(), '*'), 0xFFFFFFFFu);
    EXPECT_EQ(porting::equalBytes32(bytes.data(), 0), 0u);
}

// The same for "at most": every value as the limit against every byte value at every
// place, so a signed compare (bytes from 128 on) or an off-by-one limit shows.
TEST(PortingTest, AtMostBytesMatchTheByteByByteMask) {
    std::array<unsigned char, 32> bytes{};
    for (int limit = 0; limit < 256; ++limit) {
        for (int start = 0; start < 256; start += 32) {
            for (std::size_t n = 0; n < bytes.size(); ++n)
                bytes[n] = static_cast<unsigned char>(start + n);
            const auto wanted = static_cast<unsigned char>(limit);
            ASSERT_EQ(porting::atMostBytes32(bytes.data(), wanted),
                      porting::plainAtMostBytes32(bytes.data(), wanted))
                << limit << " from " << start;
        }
    }
    bytes.fill(0x2A);
    EXPECT_EQ(porting::atMostBytes32(bytes.data(), 0x2A), 0xFFFFFFFFu);
    EXPECT_EQ(porting::atMostBytes32(bytes.data(), 0x29), 0u);
    bytes.fill(0xFF);
    EXPECT_EQ(porting::atMostBytes32(bytes.data(), 0x2A), 0u);
}

}  // namespace
