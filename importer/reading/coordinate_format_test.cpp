#include "importer/reading/coordinate_format.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct FormatCase {
    std::string body;  // after "FS"
    ZeroOmission zeros;
    bool incremental;
    int xInteger, xDecimal, yInteger, yDecimal;
    std::string assumed;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << "FS" << c.body;
}

class FormatStatementTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatStatementTest, ReadsTheFormat) {
    const FormatCase& c = GetParam();
    CoordinateFormat format;
    std::string assumed;
    ASSERT_EQ(readFormatStatement(c.body, format, assumed), "");
    EXPECT_TRUE(format.set);
    EXPECT_EQ(format.zeros, c.zeros);
    EXPECT_EQ(format.incremental, c.incremental);
    EXPECT_EQ(format.xInteger, c.xInteger);
    EXPECT_EQ(format.xDecimal, c.xDecimal);
    EXPECT_EQ(format.yInteger, c.yInteger);
    EXPECT_EQ(format.yDecimal, c.yDecimal);
    EXPECT_EQ(assumed, c.assumed);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, FormatStatementTest,
    testing::Values(FormatCase{"LAX24Y24", ZeroOmission::kLeading, false, 2, 4, 2, 4, ""},
                    FormatCase{"LAX36Y36", ZeroOmission::kLeading, false, 3, 6, 3, 6, ""},
                    FormatCase{"TAX24Y24", ZeroOmission::kTrailing, false, 2, 4, 2, 4, ""},
                    FormatCase{"LIX33Y33", ZeroOmission::kLeading, true, 3, 3, 3, 3, ""},
                    FormatCase{"TIX25Y34", ZeroOmission::kTrailing, true, 2, 5, 3, 4, ""},
                    FormatCase{"LAN2X34Y34", ZeroOmission::kLeading, false, 3, 4, 3, 4, ""},
                    FormatCase{"LAN2G2X23Y23D2M2", ZeroOmission::kLeading, false, 2, 3, 2, 3, ""},
                    FormatCase{"DAX24Y24", ZeroOmission::kLeading, false, 2, 4, 2, 4, ""},
                    FormatCase{"AX24Y24", ZeroOmission::kLeading, false, 2, 4, 2, 4,
                               "no zero omission letter: leading zeros omitted (L) assumed"},
                    FormatCase{"LX24Y24", ZeroOmission::kLeading, false, 2, 4, 2, 4,
                               "no notation letter: absolute (A) assumed"}));

struct BadFormat {
    std::string body;
    std::string problem;
};

void PrintTo(const BadFormat& c, std::ostream* out) {
    *out << "FS" << c.body;
}

class BadFormatTest : public testing::TestWithParam<BadFormat> {};

TEST_P(BadFormatTest, SaysWhatIsWrongAndKeepsTheFormat) {
    CoordinateFormat format;
    format.xInteger = 9;
    std::string assumed;
    EXPECT_EQ(readFormatStatement(GetParam().body, format, assumed), GetParam().problem);
    EXPECT_EQ(format.xInteger, 9);
    EXPECT_FALSE(format.set);
}

INSTANTIATE_TEST_SUITE_P(Faults, BadFormatTest,
                         testing::Values(BadFormat{"LAX24", "the digits of X and Y are missing"},
                                         BadFormat{"LAX2Y24", "two digits must follow X"},
                                         BadFormat{"LAQ24X24Y24", "unexpected \"Q\""},
                                         BadFormat{"LAX00Y24", "a coordinate of no digits"},
                                         BadFormat{"LAX24AY24",
                                                   "the notation letter A or I out of place"}));

struct ValueCase {
    std::string number;
    int integer, decimal;
    ZeroOmission zeros;
    double value;
    bool tooLong;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.number << " " << c.integer << "." << c.decimal;
}

class CoordinateValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(CoordinateValueTest, ReadsTheDigitsByTheFormat) {
    const ValueCase& c = GetParam();
    double value = 0;
    bool tooLong = false, hasPoint = false;
    ASSERT_TRUE(coordinateValue(c.number, c.integer, c.decimal, c.zeros, value, tooLong, hasPoint));
    EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_EQ(tooLong, c.tooLong);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CoordinateValueTest,
    testing::Values(ValueCase{"12345", 2, 4, ZeroOmission::kLeading, 1.2345, false},
                    ValueCase{"-5", 2, 4, ZeroOmission::kLeading, -0.0005, false},
                    ValueCase{"+012345", 2, 4, ZeroOmission::kLeading, 1.2345, false},
                    ValueCase{"1234567", 3, 6, ZeroOmission::kLeading, 1.234567, false},
                    ValueCase{"0125", 2, 4, ZeroOmission::kTrailing, 1.25, false},
                    ValueCase{"-01", 2, 4, ZeroOmission::kTrailing, -1.0, false},
                    ValueCase{"123456", 2, 4, ZeroOmission::kTrailing, 12.3456, false},
                    ValueCase{"1234567", 2, 4, ZeroOmission::kLeading, 123.4567, true},
                    ValueCase{"1.5", 2, 4, ZeroOmission::kLeading, 1.5, false},
                    ValueCase{"0", 2, 4, ZeroOmission::kTrailing, 0.0, false}));

TEST(CoordinateValueTest, RefusesWhatIsNoNumber) {
    double value = 0;
    bool tooLong = false, hasPoint = false;
    for (const char* text : {"", "-", "1a", "1.2.3", "--1", "99999999999999999999"}) {
        EXPECT_FALSE(coordinateValue(text, 2, 4, ZeroOmission::kLeading, value, tooLong, hasPoint))
            << text;
    }
}

}  // namespace
