/*
 * Checks that convertCoordinate divides a value by its divisor and rounds the quotient as floor(x
 * + 0.5). One table holds expected results, a second test compares bits with the rule worked in
 * double, and a third expects a FatalError carrying the code and file name.
 */
#include "gerber/coordinates.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/error_report.h"

namespace {

TEST(CoordinatesTest, HalvesGoUpAlsoBelowZero) {
    struct Case {
        float value, divisor, converted;
    };
    // -12345 / 10 is -1234.5, and floor(-1234.5 + 0.5) is -1234; rounding away from zero would
    // give -1235.
    for (const Case& c : {Case{12345, 10, 1235}, Case{-12345, 10, -1234}, Case{1234.5f, 1, 1235},
                          Case{-1234.5f, 1, -1234}, Case{2500, 1, 2500}, Case{7, 1000, 0},
                          Case{-999999, 1, -999999}, Case{1, -1, -1}}) {
        EXPECT_EQ(convertCoordinate(c.value, c.divisor, "top.gbr"), c.converted)
            << c.value << " / " << c.divisor;
    }
}

// A divisor of 1 takes a shorter way for whole numbers; it must give the same bits as
// the rule itself, at the edges of that way too.
TEST(CoordinatesTest, DivisorOneGivesTheRulesOwnBits) {
    for (const float value : {0.0f, -0.0f, 1.0f, -1.0f, 999999.0f, -999999.0f, 0.5f, -0.5f, 1.5f,
                              -2.5f, 1e-30f, -1e-30f, 2147483520.0f, -2147483648.0f, 2147483648.0f,
                              -2147483904.0f, 3e9f, -3e38f, 16777216.0f}) {
        const auto expected = static_cast<float>(std::floor(static_cast<double>(value) + 0.5));
        // Compared as bits because -0.0f equals 0.0f as a float: for -0.0f the rule gives
        // floor(0.5), a positive zero.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(convertCoordinate(value, 1, "top.gbr")),
                  std::bit_cast<std::uint32_t>(expected))
            << value;
    }
}

TEST(CoordinatesTest, ZeroDivisorAndOverflowAreErrorsNamingTheFile) {
    struct Case {
        float value, divisor;
        ErrorCode code;
    };
    // 1e30 / 1e-30 is about 1e60, past the float limit of about 3.4e38.
    for (const Case& c :
         {Case{100, 0, ErrorCode::kDivisionByZero}, Case{0, 0, ErrorCode::kDivisionByZero},
          Case{1e30f, 1e-30f, ErrorCode::kNumberTooLarge}}) {
        try {
            convertCoordinate(c.value, c.divisor, "top.gbr");
            // Reached only when nothing was thrown, so a missing error fails the test.
            ADD_FAILURE() << c.value << " / " << c.divisor;
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.subject, "top.gbr");
            // The divisor by the name both programs' screens give it.
            if (c.code == ErrorCode::kDivisionByZero) {
                EXPECT_EQ(error.reason, "the Date Format divisor is 0");
            }
        }
    }
}

}  // namespace
