#include "translator/skippable_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(SkippableBlocksTest, FindsTheFirstByteThatMatters) {
    struct Case {
        const char* text;
        std::size_t skippable;
    };
    for (const Case& c : {
             Case{"X012345Y067890D01*\r\nD02*D03*", 28},  // nothing matters
             Case{"X1D04*", 2},
             Case{"X1D00*", 2},
             Case{"X1D1*", 2},
             Case{"X1D0200*", 2},  // an exponent of 200 begins like a plain code
             Case{"X1D035*", 2},
             Case{"D 1*", 0},
             Case{"X1D10*", 2},  // an aperture
             Case{"G04 M*", 4},  // M00, M01, M02 end the layer; any M is looked at
             Case{"X1E30*", 2},
             Case{"X1e30*", 2},
             Case{"X1d30*", 2},  // exponents
             Case{"X1m2*", 5},   // a word letter is upper case only
             Case{"G54D10*", 3},
             Case{"", 0},
         }) {
        const std::string text = std::string(c.text) + std::string(kSkippableLookPast, '\0');
        const std::size_t size = std::string(c.text).size();
        EXPECT_EQ(skippableLength(text.data(), size), c.skippable) << c.text;
        EXPECT_EQ(skippableLengthByteByByte(text.data(), size), c.skippable) << c.text;
    }
}

// A "D" in the last places counts with the bytes after the text, which the search takes
// from the records still to come.
TEST(SkippableBlocksTest, ADAtTheEndLooksPastIt) {
    const std::string text = "X1D01*D";
    EXPECT_EQ(skippableLength((text + "02" + std::string(kSkippableLookPast, '\0')).data(), 7), 7u);
    EXPECT_EQ(skippableLength((text + "20" + std::string(kSkippableLookPast, '\0')).data(), 7), 6u);
    EXPECT_EQ(skippableLength((text + "025" + std::string(kSkippableLookPast, '\0')).data(), 7), 6u);
}

// Random runs of the bytes that matter, at every length and start, give the place the
// byte-by-byte rule gives: a lost lane, a wrong range or a missed end would differ.
TEST(SkippableBlocksTest, MatchesTheByteByByteRule) {
    const std::string alphabet = "DDDDMEed0000123345*XY\r\n ,\x80\xff";
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text(80, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        const std::size_t from = random() % 8;
        for (std::size_t size = 0; size + from + kSkippableLookPast <= text.size(); ++size) {
            ASSERT_EQ(skippableLength(text.data() + from, size),
                      skippableLengthByteByByte(text.data() + from, size))
                << testing::PrintToString(text.substr(from, size + 2));
        }
    }
}

}  // namespace
