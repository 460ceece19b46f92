#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct NumberCase {
    double value;
    const char* text;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.value << " as \"" << c.text << '"';
}

class NumberTextTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, WritesTheRuleForm) {
    EXPECT_EQ(numberText(GetParam().value), GetParam().text);
    EXPECT_EQ(numberTextLength(GetParam().value), std::string(GetParam().text).size());
    EXPECT_EQ(screenNumber(GetParam().value), std::string(GetParam().text) + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextTest,
    testing::Values(
        NumberCase{0.0, " 0"}, NumberCase{-0.0, " 0"}, NumberCase{1, " 1"},
        NumberCase{17272, " 17272"}, NumberCase{-42, "-42"},
        NumberCase{999999999999999.0, " 999999999999999"},
        // From 10^15 on a whole number is rounded to 16 digits and written in fixed point.
        NumberCase{1e15, " 1000000000000000"}, NumberCase{1e16, " 10000000000000000"},
        NumberCase{123456789012345678.0, " 123456789012345700"},
        NumberCase{FLT_MAX, " 340282346638528900000000000000000000000"}, NumberCase{0.5, " .5"},
        NumberCase{-0.5, "-.5"}, NumberCase{-1.5, "-1.5"}, NumberCase{1234.5, " 1234.5"},
        NumberCase{2.1f, " 2.099999904632568"}, NumberCase{0.1f, " .1000000014901161"},
        NumberCase{0.1, " .1"}, NumberCase{0.0625, " 6.25E-002"}, NumberCase{-0.0625, "-6.25E-002"},
        NumberCase{1e-5, " 1E-005"}, NumberCase{1.5e-10, " 1.5E-010"},
        NumberCase{1e-300, " 1E-300"},
        // Ties at the 17th digit go to the even neighbour, from the exact binary value.
        NumberCase{1000000000000000.5, " 1000000000000000"},
        NumberCase{1000000000000001.5, " 1000000000000002"},
        NumberCase{0x1p-24f, " 5.960464477539062E-008"},
        NumberCase{0.09999999999999999, " 9.999999999999999E-002"},
        // Values computed in double are written as computed, not as floats.
        NumberCase{1.0 / 3.0, " .3333333333333333"}, NumberCase{-2.0 / 3.0, "-.6666666666666666"},
        NumberCase{1000 * std::sin(100 * 3.1415 / 360000), " .8726387781366733"}));

// A record is built in buffers of kNumberTextRoom characters per number, so the room must
// hold the longest text of any value: a value computed in double can reach the largest
// double, 309 digits in fixed point.
TEST(NumberTextTest, HoldsTheTextOfEveryValue) {
    for (const double value : {-DBL_MAX, DBL_MAX, 1e47, -1e300, -double{FLT_MAX}, -0x1p-1074,
                               -1234567890123456.7, -999999999999999.0}) {
        const std::string text = numberText(value);
        ASSERT_LE(text.size(), static_cast<std::size_t>(kNumberTextRoom)) << text;
        // Written into more than the room, so that a text too long shows as one.
        std::vector<char> out(2 * kNumberTextRoom);
        EXPECT_EQ(std::string(out.data(), writeNumberText(out.data(), value)), text);
    }
}

// Whole numbers of every length, at each power of ten and on both sides of it, are
// their digits however they are written: the digits' places are filled whatever the
// length below 10^8, so a length one off would show here.
TEST(NumberTextTest, WholeNumbersOfEveryLength) {
    for (long long power = 1; power <= 100000000000000; power *= 10) {
        for (const long long whole : {power - 1, power, power + 1, 2 * power + 3}) {
            for (const long long value : {whole, -whole}) {
                const std::string digits = std::to_string(value < 0 ? -value : value);
                const std::string expected = (value < 0 ? "-" : " ") + digits;
                char out[kNumberTextRoom];
                EXPECT_EQ(std::string(out, writeNumberText(out, static_cast<double>(value))),
                          expected);
                EXPECT_EQ(numberText(static_cast<double>(value)), expected);
            }
        }
    }
}

// The length without the text is the text's length: floats and doubles of every
// magnitude, with fractions and without, and the sums a plot makes of them.
TEST(NumberTextTest, TheLengthIsThatOfTheText) {
    std::mt19937_64 random(274);
    std::uniform_real_distribution<double> exponent(-40, 40);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<double> values{DBL_MAX, -DBL_MAX, FLT_MAX, 0x1p-1074, 1e15, 999999999999999.5,
                               0.1, 0.09999999999999999, 1e-100, 123456.5f, -0.0};
    for (int n = 0; n < 20000; ++n) {
        const double value = unit(random) * std::pow(10.0, exponent(random));
        values.push_back(value);
        values.push_back(static_cast<float>(value));
        values.push_back(std::round(value));
        values.push_back(static_cast<float>(std::round(value * 16) / 16));
        values.push_back(static_cast<float>(static_cast<float>(std::round(value)) + 10));
    }
    for (const double value : values)
        ASSERT_EQ(numberTextLength(value), numberText(value).size()) << numberText(value);
}

}  // namespace
