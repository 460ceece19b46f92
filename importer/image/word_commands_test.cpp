// The common coordinate commands are read straight from their text; any other way of
// writing the same command goes through the words one by one. Both must make the same
// film, the same list and the same reports.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/conversion_fixture.h"

namespace {

struct ShortCase {
    const char* name;
    std::string gerber;
};

void PrintTo(const ShortCase& c, std::ostream* out) {
    *out << c.name;
}

// The same file with a blank before the "*" of every word command, which only the
// word by word reading takes.
std::string withBlanks(const std::string& gerber) {
    std::string spaced;
    bool inBlock = false;
    for (const char c : gerber) {
        if (c == '%') inBlock = !inBlock;
        if (c == '*' && !inBlock) spaced += ' ';
        spaced += c;
    }
    return spaced;
}

// Reports show the command as written: without the blank, to compare.
std::string withoutBlanks(std::string report) {
    for (std::size_t at = report.find(" *"); at != std::string::npos; at = report.find(" *", at))
        report.erase(at, 1);
    return report;
}

class ShortCommandTest : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortCommandTest, ReadsAsTheWordByWordWay) {
    const Converted quick = convertText(GetParam().gerber);
    const Converted spaced = convertText(withBlanks(GetParam().gerber));
    EXPECT_EQ(quick.flat, spaced.flat);
    EXPECT_EQ(quick.list, spaced.list);
    EXPECT_EQ(quick.warnings, withoutBlanks(spaced.warnings));
    EXPECT_EQ(quick.error, withoutBlanks(spaced.error));
    // The case draws something, or stops at a fault: a case that does neither shows
    // nothing.
    EXPECT_TRUE(quick.flat.find("D0") != std::string::npos || !quick.error.empty());
}

const std::string kMillimetre = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\n%ADD11R,0.2X0.1*%\n";

INSTANTIATE_TEST_SUITE_P(
    Commands, ShortCommandTest,
    testing::Values(
        ShortCase{"MovesDrawsFlashes", kMillimetre +
                                           "D10*\nX1000000Y2000000D02*\nX-1500000Y+2000000D01*\n"
                                           "Y3000000D01*\nX5D01*\nX123456789Y987654321D03*\n"
                                           "D11*\nX0Y0D03*\nM02*\n"},
        ShortCase{"ArcsBothQuadrantModes",
                  kMillimetre + "D10*\nX0Y0D02*\nG75*\nG03X2000000Y2000000I2000000J0D01*\n"
                                "G02X0Y0I-2000000J0D01*\nG03X0Y0I1000000J0D01*\nG74*\n"
                                "G02X1000000Y1000000I1000000J0D01*\nG01*\nX0Y0D01*\nM02*\n"},
        ShortCase{"EightNineAndTenDigits",
                  kMillimetre + "D10*\nX12345678Y123456789D02*\nX1234567890Y12D01*\nM02*\n"},
        ShortCase{"MoreDigitsThanTheFormat",
                  kMillimetre + "D10*\nX12345678901Y1D02*\nX1Y1D01*\nM02*\n"},
        ShortCase{"OffsetsInAStraightDraw", kMillimetre + "D10*\nX0Y0D02*\nX10I5J5D01*\nM02*\n"},
        ShortCase{"Incremental",
                  "%FSLAI24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX100Y100D02*\n"
                  "X100D01*\nY-50D01*\nG03X100Y0I50J0D01*\nM02*\n"},
        ShortCase{"TrailingZerosOmitted",
                  "%FSTAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX1Y25D02*\nX015Y1D01*\nM02*\n"},
        ShortCase{"BeforeTheUnits", "%FSLAX24Y24*%\n%ADD10C,0.01*%\nD10*\nX1Y1D03*\nM02*\n"},
        ShortCase{"InARegion", kMillimetre + "D10*\nX0Y0D02*\nG36*\nX0Y0D02*\nX1000000Y0D01*\n"
                                             "X0Y1000000D01*\nX0Y0D01*\nG37*\nX5Y5D03*\nM02*\n"},
        ShortCase{"SelectionsWithLeadingZeros",
                  kMillimetre + "D010*\nX0Y0D03*\nD0011*\nX1Y1D03*\nG1X2Y2D01*\nM02*\n"},
        ShortCase{"UndefinedAperture", kMillimetre + "D12*\nX0Y0D03*\nM02*\n"},
        ShortCase{"NoApertureSelected", kMillimetre + "X0Y0D01*\nM02*\n"},
        ShortCase{"InterpolationAlone", kMillimetre +
                                            "D10*\nG02*\nG75*\nX0Y0D02*\nX0Y0I1000J0D01*\nG01*\n"
                                            "X1000Y0D01*\nM02*\n"}),
    [](const testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

}  // namespace
