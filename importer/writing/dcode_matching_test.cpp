#include "importer/writing/dcode_matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/conversion.h"
#include "platform/record_file.h"

namespace {

struct Matched {
    DcodeFilePlan plan;
    std::string error;
};

// Converts `gerber` and matches its D-codes against `wheelText`.
Matched match(const std::string& gerber, const std::string& wheelText) {
    ConversionSettings settings;
    settings.sourceName = "t.gbr";
    Conversion conversion(settings);
    Matched result;
    try {
        convert(
            conversion, [&] { return recordFileFrom(gerber, "t.gbr"); }, settings);
    } catch (const ImportError& error) {
        result.error = error.what();
        return result;
    }
    Wheel wheel;
    result.error = readWheel(wheelText, "w", wheel);
    result.plan = matchWheel(conversion.writer, wheel);
    return result;
}

const std::string kWheel = "1 round 10\n2 round 20\n5 square 60\n6 rectangle 60 30\n";

TEST(DcodeMatchingTest, NearestOfTheSameShapeAndTheOnesOffListed) {
    const std::string gerber =
        "%FSLAX24Y24*%%MOIN*%"
        "%ADD10C,0.010*%%ADD11C,0.021*%%ADD12C,0.048*%%ADD13C,0.047*%%ADD14R,0.06X0.06*%"
        "%ADD15R,0.06X0.03*%%ADD16O,0.04X0.02*%%ADD17R,0.02X0.02*%"
        "D10*X0Y0D03*D11*X0Y0D03*D12*X0Y0D03*D13*X0Y0D02*X1Y0D01*D14*X0Y0D03*D15*X0Y0D03*"
        "D16*X0Y0D03*D17*X0Y0D03*M02*";
    const Matched matched = match(gerber, kWheel);
    ASSERT_EQ(matched.error, "");
    const auto& kinds = matched.plan.kinds;
    EXPECT_EQ(kinds[10], 1);   // round 10, exact
    EXPECT_EQ(kinds[11], 2);   // round 21 on round 20: 4.8 % off
    EXPECT_EQ(kinds[12], 21);  // a flashed round 48 on the circle pad of 50
    EXPECT_EQ(kinds[13], 2);   // a stroked round 47 needs a class
    EXPECT_EQ(kinds[14], 5);
    EXPECT_EQ(kinds[15], 6);
    EXPECT_EQ(kinds[16], 1);  // an obround is painted: D16 is the 5 mil paint aperture
    EXPECT_EQ(kinds[17], 5);  // a square 20 on the square 60
    EXPECT_EQ(kinds[18], 0);
    EXPECT_EQ(matched.plan.mismatches,
              (std::vector<std::string>{
                  "D13 (round 47 mils): nearest is class 2, round 20 mils, off by 57.4 %",
                  "D16 (round 5 mils): nearest is class 1, round 10 mils, off by 100.0 %",
                  "D17 (square 20 mils): nearest is class 5, square 60 mils, off by 200.0 %"}));
}

TEST(DcodeMatchingTest, AnotherShapeOnlyWhenNoneOfItsOwnAndNothingOnAnEmptyWheel) {
    const std::string gerber =
        "%FSLAX24Y24*%%MOIN*%%ADD10R,0.02X0.02*%%ADD11C,0.01*%D10*X0Y0D03*D11*X0Y0D02*X1Y1D01*M02*";
    const Matched squares = match(gerber, "3 round 20\n4 round 10\n");
    ASSERT_EQ(squares.error, "");
    EXPECT_EQ(squares.plan.kinds[10], 3);
    EXPECT_EQ(squares.plan.kinds[11], 4);
    EXPECT_EQ(squares.plan.mismatches,
              (std::vector<std::string>{
                  "D10 (square 20 mils): nearest is class 3, round 20 mils, not square"}));
    const Matched empty = match(gerber, "# nothing mounted\n");
    // The circle pads stand in for round flashes only.
    EXPECT_EQ(empty.plan.kinds[10], 0);
    EXPECT_EQ(empty.plan.kinds[11], 0);
    EXPECT_EQ(
        empty.plan.mismatches,
        (std::vector<std::string>{"D10 (square 20 mils): no aperture on the wheel; pad kind 0",
                                  "D11 (round 10 mils): no aperture on the wheel; pad kind 0"}));
    const Matched flashed = match("%FSLAX24Y24*%%MOIN*%%ADD10C,0.022*%D10*X0Y0D03*M02*", "");
    EXPECT_EQ(flashed.plan.kinds[10], 20);  // the 24 mil circle pad, 9.1 % off
    EXPECT_EQ(
        flashed.plan.mismatches,
        (std::vector<std::string>{
            "D10 (round 22 mils): nearest is circle pad kind 20, round 24 mils, off by 9.1 %"}));
}

}  // namespace
