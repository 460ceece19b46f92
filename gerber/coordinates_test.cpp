#include "gerber/coordinates.h"

#include <gtest/gtest.h>

#include "platform/error_report.h"

namespace {

TEST(CoordinatesTest, HalvesGoUpAlsoBelowZero) {
    struct Case {
        float value, divisor, converted;
    };
    for (const Case& c : {Case{12345, 10, 1235}, Case{-12345, 10, -1234}, Case{1234.5f, 1, 1235},
                          Case{-1234.5f, 1, -1234}, Case{2500, 1, 2500}, Case{7, 1000, 0},
                          Case{-999999, 1, -999999}, Case{1, -1, -1}}) {
        EXPECT_EQ(convertCoordinate(c.value, c.divisor, "top.gbr"), c.converted)
            << c.value << " / " << c.divisor;
    }
}

TEST(CoordinatesTest, ZeroDivisorAndOverflowAreErrorsNamingTheFile) {
    struct Case {
        float value, divisor;
        ErrorCode code;
    };
    for (const Case& c :
         {Case{100, 0, ErrorCode::kDivisionByZero}, Case{0, 0, ErrorCode::kDivisionByZero},
          Case{1e30f, 1e-30f, ErrorCode::kNumberTooLarge}}) {
        try {
            convertCoordinate(c.value, c.divisor, "top.gbr");
            ADD_FAILURE() << c.value << " / " << c.divisor;
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.subject, "top.gbr");
        }
    }
}

}  // namespace
