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
    EXPECT_EQ(kinds[10], 1);  // round 10, exact
    EXPECT_EQ(kinds[11], 2);  // round 21 on round 20: 4.8 % off
    EXPECT_EQ(kinds[12], 2);  // no class 19 to draw a circle pad with
    EXPECT_EQ(kinds[13], 2);  // a stroked round 47 needs a class
    EXPECT_EQ(kinds[14], 5);
    EXPECT_EQ(kinds[15], 6);
    EXPECT_EQ(kinds[16], 5);  // a square 20 on the square 60
    // An obround is painted, at the end of the file: D17 is the 5 mil paint aperture.
    EXPECT_EQ(kinds[17], 1);
    EXPECT_EQ(kinds[18], 0);
    EXPECT_EQ(matched.plan.mismatches,
              (std::vector<std::string>{
                  "D12 (round 48 mils): nearest is class 2, round 20 mils, off by 58.3 %",
                  "D13 (round 47 mils): nearest is class 2, round 20 mils, off by 57.4 %",
                  "D16 (square 20 mils): nearest is class 5, square 60 mils, off by 200.0 %",
                  "D17 (round 5 mils): nearest is class 1, round 10 mils, off by 100.0 %"}));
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
    EXPECT_EQ(flashed.plan.kinds[10], 0);
    EXPECT_EQ(
        flashed.plan.mismatches,
        (std::vector<std::string>{"D10 (round 22 mils): no aperture on the wheel; pad kind 0"}));
}

// A circle pad is its circle stroked with class 19, the aperture kpx puts on for it: a
// disc of the circle's diameter plus class 19's when that aperture closes the circle's
// middle, a ring when it does not. Its chords (30 degrees for kinds 22 and 23) bring the
// disc's edge in by up to 1.7 mils. The hole pass's class matches nothing.
TEST(DcodeMatchingTest, CirclePadsOnlyForTheDiscTheyDrawAndNothingOnTheHoleClass) {
    const std::string wheel = "6 round 20\n7 round 30 hole\n17 round 100\n19 round 120\n";
    struct Case {
        const char* aperture;  // inches
        bool stroked;
        int kind;
        const char* mismatch;  // "" for none
    };
    const std::vector<Case> cases = {
        {"0.102", false, 17, ""},
        {"0.194", false, 22, ""},  // 74 + 120 mils, the chords 191.5
        {"0.218", false, 23, ""},  // 100 + 120, the chords 216.6
        {"0.0709", false, 17,
         "D10 (round 70.9 mils): nearest is class 17, round 100 mils, off by 41.0 %"},
        // Kind 24's circle of 150 mils is wider than the 120 mil aperture: a ring.
        {"0.270", false, 23,
         "D10 (round 270 mils): nearest is circle pad kind 23, round 220 mils, off by 19.8 %"},
        {"0.030", true, 6, "D10 (round 30 mils): nearest is class 6, round 20 mils, off by 33.3 %"},
        {"0.030", false, 6,
         "D10 (round 30 mils): nearest is class 6, round 20 mils, off by 33.3 %"},
        {"0.194", true, 19,
         "D10 (round 194 mils): nearest is class 19, round 120 mils, off by "
         "38.1 %"},
    };
    for (const Case& c : cases) {
        const std::string use = c.stroked ? "X0Y0D02*X1Y0D01*" : "X0Y0D03*";
        const Matched matched = match(
            std::string("%FSLAX24Y24*%%MOIN*%%ADD10C,") + c.aperture + "*%D10*" + use + "M02*",
            wheel);
        ASSERT_EQ(matched.error, "") << c.aperture;
        EXPECT_EQ(matched.plan.kinds[10], c.kind) << c.aperture << " stroked " << c.stroked;
        const std::vector<std::string> mismatches =
            *c.mismatch ? std::vector<std::string>{c.mismatch} : std::vector<std::string>{};
        EXPECT_EQ(matched.plan.mismatches, mismatches) << c.aperture << " stroked " << c.stroked;
    }
    // A class 19 that is not round, or none at all, draws no disc.
    for (const char* other : {"19 square 120\n", "18 round 120\n"}) {
        const Matched matched = match("%FSLAX24Y24*%%MOIN*%%ADD10C,0.194*%D10*X0Y0D03*M02*",
                                      std::string("17 round 100\n") + other);
        EXPECT_NE(matched.plan.kinds[10], 22) << other;
        EXPECT_LT(matched.plan.kinds[10], 20) << other;
    }
}

}  // namespace
