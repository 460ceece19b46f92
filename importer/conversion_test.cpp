#include "importer/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/conversion_fixture.h"

namespace {

// A file in inch, format 2.4, with a 10 mil round aperture D10 selected.
const std::string kInch = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n";

// The flat text is compared whole, so a row also fixes the rounding. In format 3.6, X1234567 is
// 1.234567 inch, or 12345.67 tenths of a mil, and comes out as X12346. With trailing zeros omitted
// in 2.4, X0125 is filled up to 012500, which is 1.25 inch and X12500. In millimetres with 3.3,
// X25400 is 25.4 mm, one inch, and X10000.
struct FlatCase {
    const char* name;
    std::string gerber;
    std::string flat;  // without the header
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FlatCase. The test names only number the rows; this puts the case's name into a failure's
// message.
void PrintTo(const FlatCase& c, std::ostream* out) {
    *out << c.name;
}

class FlatBlocksTest : public testing::TestWithParam<FlatCase> {};

// A stopped conversion leaves `flat` empty, so the error is asserted first: the failure then shows
// the report rather than a missing text.
TEST_P(FlatBlocksTest, WritesTheseBlocks) {
    const Converted converted = convertText(GetParam().gerber);
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.flat, GetParam().flat);
}

// Each way of writing coordinates comes out as whole tenths of a mil, absolute.
INSTANTIATE_TEST_SUITE_P(
    FormatStatements, FlatBlocksTest,
    testing::Values(
        FlatCase{"Leading2_4", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X12345Y-5D03*M02*",
                 "D10*\nX12345Y-5D03*\nM02*\n"},
        FlatCase{"Leading3_6", "%FSLAX36Y36*%%MOIN*%%ADD10C,0.01*%D10*X1234567Y500D03*M02*",
                 "D10*\nX12346Y5D03*\nM02*\n"},
        FlatCase{"Trailing2_4", "%FSTAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0125Y-01D03*M02*",
                 "D10*\nX12500Y-10000D03*\nM02*\n"},
        FlatCase{"Millimetre3_3", "%FSLAX33Y33*%%MOMM*%%ADD10C,0.25*%D10*X25400Y-12700D03*M02*",
                 "D10*\nX10000Y-5000D03*\nM02*\n"},
        FlatCase{"Incremental",
                 "%FSLIX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X1000Y1000D02*X1000D01*Y-500D01*M02*",
                 "D10*\nX1000Y1000D02*\nG01X2000Y1000D01*\nX2000Y500D01*\nM02*\n"},
        FlatCase{"HistoricDigitCounts", "%FSLAN2X34Y34*%%MOIN*%%ADD10C,0.01*%D10*X1234Y1D03*M02*",
                 "D10*\nX1234Y1D03*\nM02*\n"},
        FlatCase{"DecimalPoint", kInch + "X1.5Y0.25D03*M02*", "D10*\nX15000Y2500D03*\nM02*\n"},
        FlatCase{"ModalCoordinates", kInch + "X1000Y2000D03*X3000D03*Y0D03*M02*",
                 "D10*\nX1000Y2000D03*\nX3000Y2000D03*\nX3000Y0D03*\nM02*\n"}));

// The deprecated commands do what the format says of them.
INSTANTIATE_TEST_SUITE_P(
    DeprecatedCommands, FlatBlocksTest,
    testing::Values(
        FlatCase{"G54Selection", "%FSLAX24Y24*%%MOIN*%%ADD11C,0.01*%G54D11*X0Y100D03*M02*",
                 "D10*\nX0Y100D03*\nM02*\n"},
        FlatCase{"G55Flash", kInch + "G55X100Y0D03*M02*", "D10*\nX100Y0D03*\nM02*\n"},
        FlatCase{"G70Inch", "%FSLAX24Y24*%G70*%ADD10C,0.01*%D10*X100Y0D03*M02*",
                 "D10*\nX100Y0D03*\nM02*\n"},
        FlatCase{"G71Millimetre", "%FSLAX33Y33*%G71*%ADD10C,0.25*%D10*X2540Y0D03*M02*",
                 "D10*\nX1000Y0D03*\nM02*\n"},
        FlatCase{"G91ThenG90", kInch + "G91*X1000Y1000D03*X1000Y0D03*G90*X500Y500D03*M02*",
                 "D10*\nX1000Y1000D03*\nX2000Y1000D03*\nX500Y500D03*\nM02*\n"},
        FlatCase{"M00EndsTheFile", kInch + "X0Y0D03*M00*X1000Y0D03*M02*", "D10*\nX0Y0D03*\nM02*\n"},
        FlatCase{"M01GoesOn", kInch + "X0Y0D03*M01*X1000Y0D03*M02*",
                 "D10*\nX0Y0D03*\nX1000Y0D03*\nM02*\n"},
        FlatCase{"ModalDraw", kInch + "X0Y0D02*X1000Y0D01*X1000Y1000*M02*",
                 "D10*\nG01X1000Y0D01*\nX1000Y1000D01*\nM02*\n"},
        FlatCase{"CombinedG01", kInch + "G01X1000Y0D01*M02*", "D10*\nG01X1000Y0D01*\nM02*\n"},
        FlatCase{"Offset", kInch + "%OFA0.1B-0.2*%X0Y0D03*M02*", "D10*\nX1000Y-2000D03*\nM02*\n"},
        FlatCase{"OffsetInMillimetres",
                 "%FSLAX33Y33*%%MOMM*%%ADD10C,0.25*%D10*%OFA2.54B-1.27*%X0Y0D03*M02*",
                 "D10*\nX1000Y-500D03*\nM02*\n"},
        FlatCase{"MirrorA", kInch + "%MIA1B0*%X1000Y2000D03*M02*", "D10*\nX-1000Y2000D03*\nM02*\n"},
        FlatCase{"MirrorB", kInch + "%MIA0B1*%X1000Y2000D03*M02*", "D10*\nX1000Y-2000D03*\nM02*\n"},
        FlatCase{"ScaleFactor", kInch + "%SFA2B1*%X1000Y1000D03*M02*",
                 "D10*\nX2000Y1000D03*\nM02*\n"},
        FlatCase{"ImageRotation", kInch + "%IR90*%X1000Y0D03*M02*", "D10*\nX0Y1000D03*\nM02*\n"},
        FlatCase{"ImageRotation180", kInch + "%IR180*%X1000Y2000D03*M02*",
                 "D10*\nX-1000Y-2000D03*\nM02*\n"},
        FlatCase{"ImageRotation270", kInch + "%IR270*%X1000Y2000D03*M02*",
                 "D10*\nX2000Y-1000D03*\nM02*\n"},
        FlatCase{"AxisSelect", kInch + "%ASAYBX*%X1000Y2000D03*M02*",
                 "D10*\nX2000Y1000D03*\nM02*\n"},
        FlatCase{"ImageAndLayerNames", kInch + "%INBOARD*%%LNTOP*%X1Y2D03*M02*",
                 "D10*\nX1Y2D03*\nM02*\n"},
        FlatCase{"HistoricInputCode", "%ICAS*%" + kInch + "X1Y2D03*M02*",
                 "D10*\nX1Y2D03*\nM02*\n"}));

// Step and repeat, aperture blocks, arcs, and the renumbering of D-codes.
INSTANTIATE_TEST_SUITE_P(
    ImageCommands, FlatBlocksTest,
    testing::Values(
        FlatCase{"StepAndRepeat", kInch + "%SRX2Y3I0.5J0.25*%X1000Y1000D03*%SR*%M02*",
                 "D10*\nX1000Y1000D03*\nX6000Y1000D03*\nX1000Y3500D03*\nX6000Y3500D03*\n"
                 "X1000Y6000D03*\nX6000Y6000D03*\nM02*\n"},
        FlatCase{"StepAndRepeatInMillimetres",
                 "%FSLAX33Y33*%%MOMM*%%ADD10C,0.25*%D10*%SRX2Y2I2.54J1.27*%X0Y0D03*%SR*%M02*",
                 "D10*\nX0Y0D03*\nX1000Y0D03*\nX0Y500D03*\nX1000Y500D03*\nM02*\n"},
        FlatCase{"StepAndRepeatClosedByTheEnd", kInch + "%SRX2Y1I0.5J0*%X0Y0D02*X1000Y0D01*M02*",
                 "D10*\nG01X1000Y0D01*\nX5000Y0D02*\nX6000Y0D01*\nM02*\n"},
        FlatCase{"StepAndRepeatStateOfEachCopy",
                 kInch + "%ADD11C,0.02*%%SRX2Y1I1J0*%D10*X0Y0D03*D11*X0Y1000D03*%SR*%M02*",
                 "D10*\nX0Y0D03*\nD11*\nX0Y1000D03*\nD10*\nX10000Y0D03*\nD11*\nX10000Y1000D03*\n"
                 "M02*\n"},
        FlatCase{
            "ApertureBlock",
            kInch + "%ABD20*%D10*X0Y0D03*X1000Y0D03*%AB*%D20*X5000Y5000D03*X10000Y5000D03*M02*",
            "D10*\nX5000Y5000D03*\nX6000Y5000D03*\nX10000Y5000D03*\nX11000Y5000D03*\nM02*\n"},
        FlatCase{"ApertureBlockTurned",
                 kInch + "%ABD20*%D10*X1000Y0D03*%AB*%D20*%LR90*%X0Y0D03*M02*",
                 "D10*\nX0Y1000D03*\nM02*\n"},
        FlatCase{"ApertureBlockScaled",
                 kInch + "%ABD20*%D10*X1000Y0D03*%AB*%D20*%LS2*%X5000Y5000D03*M02*",
                 "D10*\nX7000Y5000D03*\nM02*\n"},
        // Mirrored first, then turned.
        FlatCase{"ApertureBlockMirroredAndTurned",
                 kInch + "%ABD20*%D10*X1000Y0D03*%AB*%D20*%LMX*%%LR90*%X5000Y5000D03*M02*",
                 "D10*\nX5000Y4000D03*\nM02*\n"},
        FlatCase{"RenumberedInOrderOfFirstUse",
                 "%FSLAX24Y24*%%MOIN*%%ADD20C,0.01*%%ADD11C,0.020*%%ADD30C,0.010*%"
                 "D20*X1000Y0D03*D11*X2000Y0D03*D30*X3000Y0D03*M02*",
                 "D10*\nX1000Y0D03*\nD11*\nX2000Y0D03*\nD10*\nX3000Y0D03*\nM02*\n"},
        FlatCase{"ArcMultiQuadrant", kInch + "G75*X1000Y0D02*G03X0Y1000I-1000J0D01*M02*",
                 "D10*\nX1000Y0D02*\nG75*\nG03X0Y1000I-1000J0D01*\nM02*\n"},
        FlatCase{"FullCircleInTwoHalves", kInch + "G75*X1000Y0D02*G02X1000Y0I-1000J0D01*M02*",
                 "D10*\nX1000Y0D02*\nG75*\nG02X-1000Y0I-1000J0D01*\nX1000Y0I1000J0D01*\nM02*\n"},
        FlatCase{"ArcSingleQuadrant", kInch + "G74*X1000Y0D02*G03X0Y1000I1000J0D01*M02*",
                 "D10*\nX1000Y0D02*\nG75*\nG03X0Y1000I-1000J0D01*\nM02*\n"},
        FlatCase{"ArcSingleQuadrantClockwise", kInch + "G74*X0Y1000D02*G02X1000Y0I0J1000D01*M02*",
                 "D10*\nX0Y1000D02*\nG75*\nG02X1000Y0I0J-1000D01*\nM02*\n"},
        FlatCase{"ArcThenLine", kInch + "G75*X1000Y0D02*G03X0Y1000I-1000J0D01*G01X0Y0D01*M02*",
                 "D10*\nX1000Y0D02*\nG75*\nG03X0Y1000I-1000J0D01*\nG01X0Y0D01*\nM02*\n"},
        FlatCase{"ClearObjectExposesNothing", kInch + "%LPC*%X0Y0D03*%LPD*%X1000Y0D03*M02*",
                 "D10*\nX1000Y0D03*\nM02*\n"},
        FlatCase{"AttributesPassedOver",
                 "%TF.GenerationSoftware,Maker,Tool,1*%" + kInch +
                     "%TA.AperFunction,SMDPad,CuDef*%%TO.C,R1*%X1Y1D03*%TD*%M02*",
                 "D10*\nX1Y1D03*\nM02*\n"}));

// An arc keeps its way round on the film: a mirror of the image or of an aperture block
// turns it over, and an arc of more than 270 degrees, written in two halves, goes through
// the middle of its own side of the circle.
INSTANTIATE_TEST_SUITE_P(
    ArcDirections, FlatBlocksTest,
    testing::Values(
        FlatCase{"ImageMirroredInA", kInch + "%MIA1B0*%G75*X1000Y0D02*G03X0Y1000I-1000J0D01*M02*",
                 "D10*\nX-1000Y0D02*\nG75*\nG02X0Y1000I1000J0D01*\nM02*\n"},
        FlatCase{"AxesSwapped", kInch + "%ASAYBX*%G75*X1000Y0D02*G03X0Y1000I-1000J0D01*M02*",
                 "D10*\nX0Y1000D02*\nG75*\nG02X1000Y0I0J-1000D01*\nM02*\n"},
        FlatCase{"BlockMirroredInX",
                 kInch + "%ABD20*%G75*X1000Y0D02*G03X0Y1000I-1000J0D01*%AB*%D20*%LMX*%"
                         "X5000Y5000D03*M02*",
                 "D10*\nX4000Y5000D02*\nG75*\nG02X5000Y6000I1000J0D01*\nM02*\n"},
        FlatCase{"BlockMirroredInY",
                 kInch + "%ABD20*%G75*X1000Y0D02*G03X0Y1000I-1000J0D01*%AB*%D20*%LMY*%"
                         "X5000Y5000D03*M02*",
                 "D10*\nX6000Y5000D02*\nG75*\nG02X5000Y4000I-1000J0D01*\nM02*\n"},
        FlatCase{"ThreeHundredDegreesCounterClockwise",
                 kInch + "G75*X10000Y0D02*G03X5000Y-8660I-10000J0D01*M02*",
                 "D10*\nX10000Y0D02*\nG75*\nG03X-8660Y5000I-10000J0D01*\nX5000Y-8660I8660J-5000D01*"
                 "\nM02*\n"},
        FlatCase{"ThreeHundredDegreesClockwise",
                 kInch + "G75*X10000Y0D02*G02X5000Y8660I-10000J0D01*M02*",
                 "D10*\nX10000Y0D02*\nG75*\nG02X-8660Y-5000I-10000J0D01*\nX5000Y8660I8660J5000D01*"
                 "\nM02*\n"},
        // kpx reads the start and the end as the same whole mils and would turn once
        // round the circle: the arc is a straight move.
        FlatCase{"ShortArcKpxWouldTurnRound", kInch + "G75*X500Y15D02*G03X500Y24I-500J-15D01*M02*",
                 "D10*\nX500Y15D02*\nG01X500Y24D01*\nM02*\n"},
        // kpx plots an arc of a radius under 10 mils as the straight move across it: the
        // arc is straight moves along it.
        FlatCase{"RadiusUnderTenMils", kInch + "G75*X50Y0D02*G03X-50Y0I-50J0D01*M02*",
                 "D10*\nX50Y0D02*\nG01X46Y19D01*\nX35Y35D01*\nX19Y46D01*\nX0Y50D01*\n"
                 "X-19Y46D01*\nX-35Y35D01*\nX-46Y19D01*\nX-50Y0D01*\nM02*\n"}),
    [](const testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

// Single-quadrant arcs whose offsets are both non-zero, unequal so that an offset read on
// the wrong axis shows: the unsigned offsets leave four centres, and only the one that
// makes the arc of at most 90 degrees draws it on the film. Each arc runs along the
// circle of radius 5000 about 10000,10000, in each quadrant of it, both ways.
INSTANTIATE_TEST_SUITE_P(
    SingleQuadrantArcs, FlatBlocksTest,
    testing::Values(
        // A quarter circle with equal offsets: the centre below the chord, not above it.
        FlatCase{"QuarterCircle", kInch + "G74*X0Y1000D02*G02X2000Y1000I1000J1000D01*M02*",
                 "D10*\nX0Y1000D02*\nG75*\nG02X2000Y1000I1000J-1000D01*\nM02*\n"},
        FlatCase{"FirstCounterClockwise",
                 kInch + "G74*X14800Y11400D02*G03X11400Y14800I4800J1400D01*M02*",
                 "D10*\nX14800Y11400D02*\nG75*\nG03X11400Y14800I-4800J-1400D01*\nM02*\n"},
        FlatCase{"FirstClockwise", kInch + "G74*X11400Y14800D02*G02X14800Y11400I1400J4800D01*M02*",
                 "D10*\nX11400Y14800D02*\nG75*\nG02X14800Y11400I-1400J-4800D01*\nM02*\n"},
        FlatCase{"SecondClockwise", kInch + "G74*X5200Y11400D02*G02X8600Y14800I4800J1400D01*M02*",
                 "D10*\nX5200Y11400D02*\nG75*\nG02X8600Y14800I4800J-1400D01*\nM02*\n"},
        FlatCase{"SecondCounterClockwise",
                 kInch + "G74*X8600Y14800D02*G03X5200Y11400I1400J4800D01*M02*",
                 "D10*\nX8600Y14800D02*\nG75*\nG03X5200Y11400I1400J-4800D01*\nM02*\n"},
        FlatCase{"ThirdCounterClockwise",
                 kInch + "G74*X5200Y8600D02*G03X8600Y5200I4800J1400D01*M02*",
                 "D10*\nX5200Y8600D02*\nG75*\nG03X8600Y5200I4800J1400D01*\nM02*\n"},
        FlatCase{"ThirdClockwise", kInch + "G74*X8600Y5200D02*G02X5200Y8600I1400J4800D01*M02*",
                 "D10*\nX8600Y5200D02*\nG75*\nG02X5200Y8600I1400J4800D01*\nM02*\n"},
        FlatCase{"FourthClockwise", kInch + "G74*X14800Y8600D02*G02X11400Y5200I4800J1400D01*M02*",
                 "D10*\nX14800Y8600D02*\nG75*\nG02X11400Y5200I-4800J1400D01*\nM02*\n"},
        FlatCase{"FourthCounterClockwise",
                 kInch + "G74*X11400Y5200D02*G03X14800Y8600I1400J4800D01*M02*",
                 "D10*\nX11400Y5200D02*\nG75*\nG03X14800Y8600I-1400J4800D01*\nM02*\n"}),
    [](const testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

// kpx plots in whole mils and reads an arc whose ends fall on one mil as a whole turn:
// such an arc, from a pour's outline round a clearance, is written as its chord, each way
// round, and so is one whose end kpx rounds straight towards the centre. A short arc
// that kpx reads the right way round stays an arc.
INSTANTIATE_TEST_SUITE_P(
    ArcsAsKpxReadsThem, FlatBlocksTest,
    testing::Values(
        FlatCase{"EndsOnOneMilCounterClockwise",
                 kInch + "G74*X47403Y7457D02*G03X47403Y7464I183J0D01*M02*",
                 "D10*\nX47403Y7457D02*\nG01X47403Y7464D01*\nM02*\n"},
        FlatCase{"EndsOnOneMilClockwise",
                 kInch + "G75*X47403Y7464D02*G02X47403Y7457I-183J-7D01*M02*",
                 "D10*\nX47403Y7464D02*\nG01X47403Y7457D01*\nM02*\n"},
        // Offsets that kpx reads as a radius under 10 mils: its straight move, within
        // the 0.75 mil of the arc meant, as the file's own arc about that centre is.
        FlatCase{"EndTowardsTheCentre", kInch + "G75*X10008Y9904D02*G03X10013Y9905I-5J100D01*M02*",
                 "D10*\nX10008Y9904D02*\nG75*\nG03X10013Y9905I-16J94D01*\nM02*\n"},
        FlatCase{"ShortArcKpxReadsRight",
                 kInch + "G75*X47403Y7457D02*G03X47398Y7500I-183J0D01*M02*",
                 "D10*\nX47403Y7457D02*\nG75*\nG03X47398Y7500I-183J0D01*\nM02*\n"}),
    [](const testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

// A kept aperture's row begins with the new D-code and the source's; a painted one has only the
// source's. Then come template, X and Y size, hole, vertices, rotation, flashes and strokes. So
// "D13 P 100 100 0 6 30 1 0" is a hexagon of 100 mils without a hole, turned by 30 degrees,
// flashed once and not stroked.
struct ListCase {
    const char* name;
    std::string gerber;
    std::string rows;  // the list's D-code lines and painted notes, not the paint aperture's
};

// The rows of the list that say what became of the source's apertures: its D-code
// lines but the paint aperture's (whose strokes the painting counts), and the notes of
// the apertures painted.
std::string apertureRows(const std::string& list) {
    std::istringstream lines(list);
    std::string rows;
    for (std::string line; std::getline(lines, line);) {
        // With position 0, rfind() can match only at the start of the line, so other notes that
        // speak of painting, such as the one on regions, are left out.
        const bool painted = line.rfind("# painted: ", 0) == 0;
        const bool code = !line.empty() && line[0] != '#';
        if ((code && line.find("paint aperture") == std::string::npos) || painted)
            rows += line + "\n";
    }
    return rows;
}

void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

// Rotations are listed after all transformations and reduced by symmetry: a hexagon at 10 degrees
// mirrored in X stands at 170, the same figure as 50, because six vertices repeat every 60
// degrees. A rectangle turned by 90 or 270 degrees has its sides change places and is kept; at 45
// degrees it is painted.
class ApertureListTest : public testing::TestWithParam<ListCase> {};

TEST_P(ApertureListTest, ListsTheseApertures) {
    const Converted converted = convertText(GetParam().gerber);
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(apertureRows(converted.list), GetParam().rows);
}

const std::string kHead = "%FSLAX24Y24*%%MOIN*%";

// In MergedAndCounted, D20 and D30 are both circles of 10 mils and share D10, with one flash from
// each and the stroke of D30, hence 2 1. D11 draws from 0,0 to 0,0, and this stroke without length
// counts all the same, hence 0 1. A rectangle is kept when flashed but painted when it strokes. An
// unused aperture takes no D-code, so D11 becomes D10 in the last row.
INSTANTIATE_TEST_SUITE_P(
    Templates, ApertureListTest,
    testing::Values(
        ListCase{"CircleWithHole", kHead + "%ADD10C,0.025X0.010*%D10*X0Y0D03*M02*",
                 "# painted: D10 C 25 25 10 - - 1 0\n"},
        ListCase{"Rectangle", kHead + "%ADD11R,0.060X0.030*%D11*X0Y0D03*M02*",
                 "D10 D11 R 60 30 0 - - 1 0 kept\n"},
        ListCase{"ObroundWithHole", kHead + "%ADD12O,0.05X0.1X0.02*%D12*X0Y0D03*M02*",
                 "# painted: D12 O 50 100 20 - - 1 0\n"},
        ListCase{"Polygon", kHead + "%ADD13P,0.1X6X30*%D13*X0Y0D03*M02*",
                 "# painted: D13 P 100 100 0 6 30 1 0\n"},
        ListCase{"PolygonUnturned", kHead + "%ADD14P,0.1X8*%D14*X0Y0D03*M02*",
                 "# painted: D14 P 100 100 0 8 0 1 0\n"},
        ListCase{"Macro",
                 kHead + "%AMDONUT*1,1,$1,0,0*1,0,$2,0,0*%%ADD15DONUT,0.1X0.05*%D15*X0Y0D03*M02*",
                 "# painted: D15 DONUT 100 100 - - - 1 0\n"},
        ListCase{"MergedAndCounted",
                 kHead + "%ADD20C,0.01*%%ADD11C,0.020*%%ADD30C,0.010*%D20*X0Y0D03*D11*X0Y0D01*"
                         "D30*X1Y1D03*X2Y2D01*M02*",
                 "D10 D20+D30 C 10 10 0 - - 2 1 merged: the same aperture; kept\n"
                 "D11 D11 C 20 20 0 - - 0 1 kept\n"},
        ListCase{"RectangleStroke", kHead + "%ADD10R,0.02X0.01*%D10*X0Y0D02*X100Y0D01*M02*",
                 "# painted: D10 R 20 10 0 - - 0 1\n"},
        ListCase{"UnusedApertureNotListed", kHead + "%ADD10C,0.01*%%ADD11C,0.02*%D11*X0Y0D03*M02*",
                 "D10 D11 C 20 20 0 - - 1 0 kept\n"}));

// The aperture transformations, and the image rotation, turn the aperture itself.
INSTANTIATE_TEST_SUITE_P(
    Transformations, ApertureListTest,
    testing::Values(
        ListCase{"RotationSwapsARectangle", kHead + "%ADD10R,0.06X0.03*%D10*%LR90*%X0Y0D03*M02*",
                 "D10 D10 R 30 60 0 - - 1 0 kept\n"},
        ListCase{"ImageRotationSwapsARectangle",
                 kHead + "%IR270*%%ADD10R,0.06X0.03*%D10*X0Y0D03*M02*",
                 "D10 D10 R 30 60 0 - - 1 0 kept\n"},
        ListCase{"ScalingACircle", kHead + "%ADD10C,0.01*%D10*%LS2*%X0Y0D03*M02*",
                 "D10 D10 C 20 20 0 - - 1 0 kept\n"},
        ListCase{"MirroringAPolygon", kHead + "%ADD10P,0.1X6X10*%D10*%LMX*%X0Y0D03*M02*",
                 "# painted: D10 P 100 100 0 6 50 1 0\n"},
        ListCase{"TurnedOffTheAxes", kHead + "%ADD10R,0.06X0.03*%D10*%LR45*%X0Y0D03*M02*",
                 "# painted: D10 R 60 30 0 - 45 1 0\n"},
        // An aperture block's own transformations come first, then those it is flashed
        // with.
        ListCase{"ScaledInAndOutOfABlock",
                 kHead + "%ADD10C,0.01*%%ABD20*%%LS2*%D10*X0Y0D03*%AB*%%LS3*%D20*X0Y0D03*M02*",
                 "D10 D10 C 60 60 0 - - 1 0 kept\n"},
        ListCase{"MirroredInAndOutOfABlock",
                 kHead + "%ADD10P,0.1X6X10*%%ABD20*%%LMX*%D10*X0Y0D03*%AB*%D20*X0Y0D03*M02*",
                 "# painted: D10 P 100 100 0 6 10 1 0\n"},
        ListCase{"TurnedInABlockMirroredOutOfIt",
                 kHead + "%ADD10R,0.06X0.03*%%ABD20*%%LR30*%D10*X0Y0D03*%AB*%%LR0*%%LMX*%D20*"
                         "X0Y0D03*M02*",
                 "# painted: D10 R 60 30 0 - 150 1 0\n"},
        ListCase{"TurnedAndUnturnedAreTwo",
                 kHead + "%ADD10R,0.06X0.03*%D10*X0Y0D03*%LR90*%X0Y0D03*%LR0*%X0Y0D03*M02*",
                 "D10 D10 R 60 30 0 - - 2 0 kept\nD11 D10 R 30 60 0 - - 1 0 kept\n"}));

struct SegmentCase {
    const char* name;
    std::string arc;  // a move and an arc, after kInch
    Point from, to, centre;
    double radius;
    bool clockwise;
    bool origin = false;  // --origin; the points are where the flat file has them
};

void PrintTo(const SegmentCase& c, std::ostream* out) {
    *out << c.name;
}

class SegmentsTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentsTest, FollowTheArcWithinATenthOfAMilItsWayRound) {
    const SegmentCase& c = GetParam();
    ConversionSettings settings;
    settings.segments = true;
    settings.origin = c.origin;
    const Converted converted = convertText(kInch + c.arc, settings);
    ASSERT_EQ(converted.error, "");
    std::istringstream lines(converted.flat);
    std::string line;
    std::vector<Point> points;
    while (std::getline(lines, line)) {
        long x = 0, y = 0;
        const bool draw = line.size() > 4 && line.compare(line.size() - 4, 4, "D01*") == 0;
        if (draw && (std::sscanf(line.c_str(), "G01X%ldY%ld", &x, &y) == 2 ||
                     std::sscanf(line.c_str(), "X%ldY%ld", &x, &y) == 2)) {
            points.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
        EXPECT_EQ(line.find('I'), std::string::npos) << line;
    }
    ASSERT_GT(points.size(), 10u);
    EXPECT_EQ(points.back().x, c.to.x);
    EXPECT_EQ(points.back().y, c.to.y);
    Point before = c.from;
    for (const Point& point : points) {
        // Each move's middle lies within a tenth of a mil (one unit) of the circle.
        const double mx = (before.x + point.x) / 2 - c.centre.x;
        const double my = (before.y + point.y) / 2 - c.centre.y;
        EXPECT_NEAR(std::hypot(mx, my), c.radius, 1.0);
        EXPECT_NEAR(std::hypot(point.x - c.centre.x, point.y - c.centre.y), c.radius, 1.0);
        // And turns about the centre the arc's way.
        const double turn = (before.x - c.centre.x) * (point.y - c.centre.y) -
                            (before.y - c.centre.y) * (point.x - c.centre.x);
        EXPECT_EQ(turn < 0, c.clockwise) << point.x << ", " << point.y;
        before = point;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, SegmentsTest,
    testing::Values(
        // A quarter of a circle of 1 inch radius about 0,0.
        SegmentCase{"QuarterCounterClockwise",
                    "G75*X10000Y0D02*G03X0Y10000I-10000J0D01*M02*",
                    {10000, 0},
                    {0, 10000},
                    {0, 0},
                    10000,
                    false},
        // The lower half: the upper one ends at the same point.
        SegmentCase{"HalfClockwise",
                    "G75*X10000Y0D02*G02X-10000Y0I-10000J0D01*M02*",
                    {10000, 0},
                    {-10000, 0},
                    {0, 0},
                    10000,
                    true},
        // Single quadrant: the centre of the four the offsets leave that makes the arc.
        SegmentCase{"SingleQuadrantClockwise",
                    "G74*X11400Y14800D02*G02X14800Y11400I1400J4800D01*M02*",
                    {11400, 14800},
                    {14800, 11400},
                    {10000, 10000},
                    5000,
                    true},
        // Moved by 200050 in x and 15050 in y, the 10 mil track's lower left corner to 0,0.
        SegmentCase{"QuarterMovedByOrigin",
                    "G75*X-200000Y-5000D02*G03X-190000Y-15000I10000J0D01*M02*",
                    {50, 10050},
                    {10050, 50},
                    {10050, 10050},
                    10000,
                    false,
                    true}),
    [](const testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST(ConversionTest, AnArcOfTooManyStraightMovesIsAnErrorBeforeItIsWritten) {
    // A whole circle about a centre 100,000 inches away: some 140,000 moves. A circle of
    // 5 inches radius is written, in some 990.
    ConversionSettings settings;
    settings.segments = true;
    const std::string head = "%FSLAX64Y64*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nG75*\n";
    const Converted far = convertText(head + "X0Y0D02*\nG03X0Y0I1000000000J0D01*\nM02*\n", settings);
    EXPECT_EQ(far.error,
              "kxd: t.gbr:7:1: error: an arc of radius 1e+05 inch would take 140497 straight "
              "moves under --segments, more than 100000");
    const Converted near = convertText(head + "X0Y0D02*\nG03X0Y0I50000J0D01*\nM02*\n", settings);
    EXPECT_EQ(near.error, "");
    EXPECT_GT(std::count(near.flat.begin(), near.flat.end(), '\n'), 900);
}

struct BoundCase {
    const char* name;
    std::string gerber;
    ConversionLimits limits;
    std::string error;  // the report; empty: it converts
};

void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.name;
}

class BoundsTest : public testing::TestWithParam<BoundCase> {};

// Each bound is met before its work is done, with a report of the command, and a file
// just within it converts.
TEST_P(BoundsTest, StopBeforeTheWorkWithTheCommand) {
    const BoundCase& c = GetParam();
    ConversionSettings settings;
    settings.limits = c.limits;
    const Converted converted = convertText(c.gerber, settings);
    EXPECT_EQ(converted.error, c.error);
}

std::string macroOf(const std::string& primitive, int copies) {
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%AMPAD*";
    for (int n = 0; n < copies; ++n)
        text += primitive;
    return text + "%\n%ADD10PAD*%\nD10*\nX0Y0D03*\nM02*\n";
}

ConversionLimits repeatedBytes(double bytes) {
    ConversionLimits limits;
    limits.repeatedBytes = bytes;
    return limits;
}

const std::string kStepped =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\n%SRX300Y300I0.1J0.1*%\nD10*\nX0Y0D03*\n%SR*%\nM02*\n";

INSTANTIATE_TEST_SUITE_P(
    Bounds, BoundsTest,
    testing::Values(
        // Rings 1e-7 inch wide in an inch: five million, where a billion are asked for.
        BoundCase{"MoireRings",
                  macroOf("6,0,0,1.0,0.0000001,0,1000000000,0.01,1.2,0*", 1),
                  {},
                  "kxd: t.gbr:4:1: error: macro PAD: primitive 6: a moire of 5000000 rings, "
                  "more than 1000 in %ADD10PAD*%"},
        // A thousand rings of 90 inches, within the rings' bound: two thousand circles of
        // some 4,700 points.
        BoundCase{"MacroPoints",
                  macroOf("6,0,0,90,0.01,0.035,1000,0.01,1.2,0*", 1),
                  {},
                  "kxd: t.gbr:6:1: error: an object that cannot be painted: a macro aperture "
                  "that would take 9450008 points, more than 4000000"},
        BoundCase{"MacroPrimitives",
                  macroOf("1,1,0.01,0,0*", 50001),
                  {},
                  "kxd: t.gbr:4:1: error: macro PAD: more than 50000 primitives in %ADD10PAD*%"},
        BoundCase{"MacroOfAThousandCircles", macroOf("1,1,0.01,0,0*", 1000), {}, ""},
        BoundCase{"RepeatedBytes",
                  kStepped,
                  repeatedBytes(1e6),
                  "kxd: t.gbr:7:1: error: step and repeat of 89999 more copies of a block of 15 "
                  "bytes: more than 1000000 bytes to read again in %SR*%"},
        BoundCase{"RepeatedBytesWithin", kStepped, repeatedBytes(2e6), ""}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

TEST(ConversionTest, OriginMovesTheLowerLeftCornerToZero) {
    ConversionSettings settings;
    settings.origin = true;
    const Converted converted =
        convertText(kInch + "X-200000Y-5000D03*X1000Y1000D03*M02*", settings);
    ASSERT_EQ(converted.error, "");
    // The 10 mil pad reaches 50 tenths past its centre.
    EXPECT_EQ(converted.flat, "D10*\nX50Y50D03*\nX201050Y6050D03*\nM02*\n");
    EXPECT_NE(converted.header.find("G04 image moved by 200050, 5050 tenths of a mil"),
              std::string::npos);
    // The list gives the extent where the flat file has it, each axis moved by its own
    // amount.
    EXPECT_EQ(converted.list,
              "# kxd aperture list of t.gbr: the D-codes of t.274, sizes in mils\n"
              "# source units inch, format 2.4, leading zeros omitted, absolute\n"
              "# the file does not say what layer it is (no TF.FileFunction)\n"
              "# image extent in the flat file, mils: x 0 to 20110, y 0 to 610\n"
              "# image moved by x 20005, y 505 mils (--origin)\n"
              "# new source template x_mils y_mils hole_mils vertices rotation flashes strokes "
              "done\n"
              "D10 D10 C 10 10 0 - - 2 0 kept\n");
}

TEST(ConversionTest, OriginMovesAnArcWithItsCentre) {
    ConversionSettings settings;
    settings.origin = true;
    // A quarter circle below and right of its start, moved by 200050 in x and 15050 in y.
    const Converted converted =
        convertText(kInch + "G75*X-200000Y-5000D02*G03X-190000Y-15000I10000J0D01*M02*", settings);
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.flat, "D10*\nX50Y10050D02*\nG75*\nG03X10050Y50I10000J0D01*\nM02*\n");
    EXPECT_NE(converted.header.find("G04 image moved by 200050, 15050 tenths of a mil"),
              std::string::npos)
        << converted.header;
}

TEST(ConversionTest, ACoordinateBeyondTheFlatFileSuggestsOrigin) {
    const Converted converted = convertText(kInch + "X-200000Y0D03*M02*");
    EXPECT_EQ(converted.error,
              "kxd: t.gbr:5:1: error: X at -20.0000 inch does not fit the flat file, which holds "
              "-9.9999 to 99.9999 inch: --origin moves the image's lower left corner to 0,0");
}

// D10 to D99 are ninety codes. The apertures must all differ, because equal ones share a code, so
// the 91 sizes go up by a tenth of a mil each. The source's own codes, D100 to D190, do not matter
// to the limit, as they are renumbered.
TEST(ConversionTest, NinetyAperturesAreTheMost) {
    std::string gerber = kHead + "\n";
    for (int n = 0; n < 91; ++n) {
        const std::string size = std::to_string(1000 + n);  // 0.1000 to 0.1090 inch
        gerber += "%ADD" + std::to_string(100 + n) + "C,0." + size + "*%D" +
                  std::to_string(100 + n) + "*X0Y0D03*\n";
    }
    // Cuts at the last definition, so that 90 apertures remain, and ends the file anew.
    const std::string ninety = gerber.substr(0, gerber.rfind("%ADD")) + "M02*";
    const Converted fits = convertText(ninety);
    ASSERT_EQ(fits.error, "");
    EXPECT_NE(fits.flat.find("D99*"), std::string::npos);
    const std::string last = gerber.substr(gerber.rfind("%ADD"));
    // The fault is reported at the flash, not at the definition or the selection, since an
    // aperture gets its code on first use. The definition takes 17 characters and "D190*" five, so
    // the column is 23.
    const std::string column = std::to_string(last.find("X0Y0D03") + 1);
    EXPECT_EQ(convertText(gerber + "M02*").error,
              "kxd: t.gbr:92:" + column +
                  ": error: a 91st distinct aperture: kpx and ktx read two digits after \"D\", so "
                  "the flat file holds 90 (D10 to D99)");
}

// The error is given in full, with the place where the command begins, not the word at fault: in
// X1Y1Q3D03* the Q is the fifth character, but column 1 is reported. `lenientWarning` need only be
// a part of the warnings.
struct FaultCase {
    const char* name;
    std::string gerber;
    std::string error;
    std::string lenientWarning;  // what --lenient says instead; empty when it cannot go on
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultTest : public testing::TestWithParam<FaultCase> {};

// Each text is converted twice, strictly and then leniently, so a row states both what stops the
// conversion and whether it can be passed over.
TEST_P(FaultTest, StopsWithThePlaceAndTheCommand) {
    const FaultCase& c = GetParam();
    EXPECT_EQ(convertText(c.gerber).error, c.error);
    ConversionSettings lenient;
    lenient.lenient = true;
    const Converted passed = convertText(c.gerber, lenient);
    if (c.lenientWarning.empty()) {
        // Where lenient mode cannot go on, it must give the very same report.
        EXPECT_EQ(passed.error, c.error);
    } else {
        EXPECT_EQ(passed.error, "");
        EXPECT_NE(passed.warnings.find(c.lenientWarning), std::string::npos) << passed.warnings;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(
        FaultCase{"UnknownParameter", "%FSLAX24Y24*%%MOIN*%%XY1*%M02*",
                  "kxd: t.gbr:1:21: error: unknown parameter block XY (--lenient passes over it) "
                  "in %XY1*%",
                  "kxd: t.gbr:1:21: warning: unknown parameter block XY: passed over in %XY1*%"},
        FaultCase{"UnknownGCode", kInch + "G99*\nM02*",
                  "kxd: t.gbr:5:1: error: unknown G-code G99 (--lenient passes over it) in G99*",
                  "unknown G-code G99: passed over"},
        FaultCase{"UnknownTemplate", kHead + "\n%ADD10Q,1*%M02*",
                  "kxd: t.gbr:2:1: error: unknown aperture template \"Q\" (no macro of that name) "
                  "in %ADD10Q,1*%",
                  ""},
        FaultCase{
            "TooFewValues", kHead + "\n%ADD10R,0.035*%M02*",
            "kxd: t.gbr:2:1: error: template R takes 2 to 4 values, not 1 (the missing ones "
            "read as 0) (--lenient passes over it) in %ADD10R,0.035*%",
            "template R takes 2 to 4 values, not 1 (the missing ones read as 0): passed over"},
        FaultCase{"CoordinateBeforeFormat", "%MOIN*%\nX100Y100D03*M02*",
                  "kxd: t.gbr:2:1: error: a coordinate before the format statement (FS) in "
                  "X100Y100D03*",
                  ""},
        FaultCase{"PlainRs274d", "G54D10*\nX100Y100D03*M02*",
                  "kxd: t.gbr:2:1: error: t.gbr is a plain RS-274D file: plot it with kpx as it "
                  "is; its apertures live in its D-code file in X100Y100D03*",
                  ""},
        FaultCase{"NoEnd", kInch + "X1Y1D03*\n",
                  "kxd: t.gbr:6:1: error: the file ends without M02: it may have been cut short "
                  "(--lenient passes over it)",
                  "the file ends without M02: it may have been cut short: passed over"},
        FaultCase{"CutOff", kInch + "X1Y1D0",
                  "kxd: t.gbr:5:1: error: the file ends inside a command: its \"*\" is missing in "
                  "X1Y1D0",
                  ""},
        FaultCase{"UnclosedParameterBlock", kInch + "%ADD11C,0.1*",
                  "kxd: t.gbr:5:1: error: the file ends inside a parameter block: its closing "
                  "\"%\" is missing in %ADD11C,0.1*",
                  ""},
        FaultCase{"UndefinedAperture", kInch + "D11*X0Y0D03*M02*",
                  "kxd: t.gbr:5:5: error: D11 is used but not defined in X0Y0D03*", ""},
        FaultCase{"FlashInRegion", kInch + "G36*X0Y0D03*G37*M02*",
                  "kxd: t.gbr:5:5: error: a flash (D03) inside a region in X0Y0D03*", ""},
        FaultCase{"BadMacroExpression", kHead + "%AMBAD*1,1,$1x(2,0,0*%M02*",
                  "kxd: t.gbr:1:21: error: macro BAD, statement 1: modifier 2 of primitive 1: a "
                  "\")\" is missing in %AMBAD*1,1,$1x(2,0,0*%",
                  ""},
        FaultCase{
            "UnknownWord", kInch + "X1Y1Q3D03*M02*",
            "kxd: t.gbr:5:1: error: unknown word \"Q\" (--lenient passes over it) in X1Y1Q3D03*",
            "unknown word \"Q\": passed over"},
        // The ring between the two diameters is what a thermal exposes.
        FaultCase{"ThermalInnerNotBelowOuter",
                  kHead + "%AMTH*7,0,0,0.05,0.08,0.01,0*%\n%ADD10TH*%D10*X0Y0D03*M02*",
                  "kxd: t.gbr:2:1: error: macro TH: primitive 7: an inner diameter not below the "
                  "outer, which exposes nothing (--lenient passes over it) in %ADD10TH*%",
                  "kxd: t.gbr:2:1: warning: macro TH: primitive 7: an inner diameter not below "
                  "the outer, which exposes nothing: passed over in %ADD10TH*%"},
        FaultCase{"ThermalInnerAsOuter",
                  kHead + "%AMTH*7,0,0,$1,$1,0.01,0*%\n%ADD10TH,0.05*%D10*X0Y0D03*M02*",
                  "kxd: t.gbr:2:1: error: macro TH: primitive 7: an inner diameter not below the "
                  "outer, which exposes nothing (--lenient passes over it) in %ADD10TH,0.05*%",
                  "an inner diameter not below the outer, which exposes nothing: passed over"},
        FaultCase{"FormatDigitsBeyondSix", "%MOIN*%\n%FSLAX99Y99*%M02*",
                  "kxd: t.gbr:2:1: error: format statement: X with 9 digits before the point and "
                  "9 after, where the format allows 6 and 6 (--lenient passes over it) in "
                  "%FSLAX99Y99*%",
                  "kxd: t.gbr:2:1: warning: format statement: X with 9 digits before the point "
                  "and 9 after, where the format allows 6 and 6: passed over in %FSLAX99Y99*%"},
        FaultCase{"FormatDigitsOfY", "%MOIN*%\n%FSLAX36Y27*%M02*",
                  "kxd: t.gbr:2:1: error: format statement: Y with 2 digits before the point and "
                  "7 after, where the format allows 6 and 6 (--lenient passes over it) in "
                  "%FSLAX36Y27*%",
                  "Y with 2 digits before the point and 7 after"}));

struct WarningCase {
    const char* name;
    std::string gerber;
    std::string warning;  // the whole line
    std::string Converted::*where;
    std::string shown;  // what `where` holds of the command, a line or part of one
};

void PrintTo(const WarningCase& c, std::ostream* out) {
    *out << c.name;
}

class WarningTest : public testing::TestWithParam<WarningCase> {};

// What the format allows but can hardly be what was meant: kxd goes on, and says
// where.
TEST_P(WarningTest, GoesOnAndSaysWhere) {
    const WarningCase& c = GetParam();
    const Converted converted = convertText(c.gerber);
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.warnings, c.warning);
    const std::string& text = converted.*c.where;
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, WarningTest,
    testing::Values(
        // An aperture definition that gives fewer values than its macro reads: the hole
        // of this donut is a size never set, read as 0, so the donut is a disc.
        WarningCase{"SizeFromAVariableNeverSet",
                    kHead + "%AMDN*1,1,$1,0,0*1,0,$2,0,0*%\n%ADD10DN,0.05*%D10*X0Y0D03*M02*",
                    "kxd: t.gbr:2:1: warning: macro DN: primitive 1: a size from $2, which the "
                    "aperture definition does not set: read as 0 in %ADD10DN,0.05*%\n",
                    &Converted::list, "# painted: D10 DN 50 50 - - - 1 0\n"},
        // A variable that the macro sets itself is set.
        WarningCase{"SizeFromAVariableTheMacroSets",
                    kHead + "%AMDN*$3=$1x2*1,1,$3,0,0*%\n%ADD10DN,0.025*%D10*X0Y0D03*M02*", "",
                    &Converted::list, "# painted: D10 DN 50 50 - - - 1 0\n"},
        // A position or a rotation from a variable never set is the usual 0.
        WarningCase{"RotationFromAVariableNeverSet",
                    kHead + "%AMSQ*21,1,$1,$1,0,0,$2*%\n%ADD10SQ,0.05*%D10*X0Y0D03*M02*", "",
                    &Converted::list, "# painted: D10 SQ 50 50 - - - 1 0\n"},
        WarningCase{"ArcOfNoRadius", kInch + "G75*X0Y0D02*\nG03X1000Y0I0J0D01*M02*",
                    "kxd: t.gbr:6:1: warning: an arc of no radius (I and J 0) between two "
                    "points: drawn straight in G03X1000Y0I0J0D01*\n",
                    &Converted::flat, "D10*\nG75*\nG01X0Y0D01*\nX1000Y0D01*\nM02*\n"},
        // Ending where it began, an arc of no radius is a point, as a draw there is.
        WarningCase{"ArcOfNoRadiusToItsStart", kInch + "G75*X0Y0D02*\nG03X0Y0I0J0D01*M02*", "",
                    &Converted::flat, "D10*\nG75*\nG01X0Y0D01*\nX0Y0D01*\nM02*\n"},
        // Blocks do not nest: the second closes the first, as an SR without values would.
        WarningCase{"NestedStepAndRepeat",
                    kInch + "%SRX2Y1I0.1J0*%X0Y0D03*\n%SRX1Y2I0J0.1*%X1Y1D03*%SR*%M02*",
                    "kxd: t.gbr:6:1: warning: a step and repeat block opens inside another, "
                    "which it closes first: blocks do not nest in %SRX1Y2I0J0.1*%\n",
                    &Converted::flat,
                    "D10*\nX0Y0D03*\nX1000Y0D03*\nX1Y1D03*\nX1Y1001D03*\nM02*\n"}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

// The clear flashes make the writing reading stop and the conversion start again, so the region is
// read more than once. The counts must still be 1 and 2: the facts come from the interpreter that
// restart() makes anew, and the measuring one keeps its own.
TEST(ConversionTest, RegionsAndClearObjectsAreCountedAndReported) {
    const Converted converted =
        convertText(kInch +
                    "G36*X0Y0D02*X1000Y0D01*X1000Y1000D01*X0Y1000D01*X0Y0D01*G37*\n%LPC*%X0Y0D03*"
                    "X1Y1D03*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.facts.regions, 1);
    EXPECT_EQ(converted.facts.clearObjects, 2);
    EXPECT_EQ(converted.warnings, "");
    EXPECT_NE(converted.list.find("# regions: 1, painted\n"), std::string::npos);
    EXPECT_NE(converted.list.find("# objects of clear polarity: 2, taken away from the dark ones "
                                  "before them\n"),
              std::string::npos);
}

// The attribute's value is taken without its name, from a parameter block or from a comment. The
// list turns it into advice, here the layer form's row and the mirrored plot for Bot.
TEST(ConversionTest, FileFunctionGivesTheFormRowAndTheMirror) {
    const Converted attribute = convertText("%TF.FileFunction,Copper,L2,Bot*%" + kInch + "M02*");
    EXPECT_EQ(attribute.facts.fileFunction, "Copper,L2,Bot");
    EXPECT_NE(attribute.list.find("# file function Copper,L2,Bot: ktx's layer form row "
                                  "\"*Bottem\"; plot it with kpx mirrored\n"),
              std::string::npos);
    // Programs that write attributes as comments for older readers.
    const Converted comment = convertText("G04 #@! TF.FileFunction,Legend,Top*\n" + kInch + "M02*");
    EXPECT_EQ(comment.facts.fileFunction, "Legend,Top");
}

// The source's name goes into a G04 comment, where a "*" would end the block and leave the rest to
// be read as commands. Here "*" and "%" become "_", and M, D and X become small letters, while B
// stays as it is.
TEST(ConversionTest, HeaderHoldsNoLetterTheProgramsWouldRead) {
    ConversionSettings settings;
    settings.sourceName = "My Board*D%X.gbr";
    const Converted converted = convertText(kInch + "X1Y1D03*M02*", settings);
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.header,
              std::string("G04 flat file of my Board_d_x.gbr, written by kxd ") + KPX_VERSION +
                  "*\nG04 units of the source: inch, format 2.4, leading zeros omitted, absolute*\n"
                  "G04 coordinates in 0.1 mil, absolute: Date Format xxxxx.*\n");
}

// The whole list is compared, so the order of its lines counts too. The extent is that of the
// flashes' centres, 100,200 and -300,0 in mils, widened by the radius of 5: X from -305 to 105, Y
// from -5 to 205.
TEST(ConversionTest, ListNotesTheSourceAndTheExtent) {
    const Converted converted = convertText(kInch + "X1000Y2000D03*X-3000Y0D03*M02*");
    EXPECT_EQ(converted.list,
              "# kxd aperture list of t.gbr: the D-codes of t.274, sizes in mils\n"
              "# source units inch, format 2.4, leading zeros omitted, absolute\n"
              "# the file does not say what layer it is (no TF.FileFunction)\n"
              "# image extent in the flat file, mils: x -305 to 105, y -5 to 205\n"
              "# new source template x_mils y_mils hole_mils vertices rotation flashes strokes "
              "done\n"
              "D10 D10 C 10 10 0 - - 2 0 kept\n");
}

TEST(ConversionTest, TheExtentHoldsWhereAnArcSweeps) {
    // Half a circle of 0.1 inch about 0,0 from the right to the left: over the top
    // counter-clockwise, under the bottom clockwise.
    const struct {
        const char* arc;
        const char* extent;
    } cases[] = {{"G03X-1000Y0I-1000J0D01*", "x -105 to 105, y -5 to 105"},
                 {"G02X-1000Y0I-1000J0D01*", "x -105 to 105, y -105 to 5"}};
    for (const auto& c : cases) {
        const Converted converted = convertText(kInch + "G75*X1000Y0D02*" + c.arc + "M02*");
        EXPECT_NE(converted.list.find(std::string("# image extent in the flat file, mils: ") +
                                      c.extent + "\n"),
                  std::string::npos)
            << c.arc << "\n"
            << converted.list;
    }
}

// Only the first warning of a kind is printed in full; the others are counted. Three G98 give one
// line and then "2 more", which reportRepeatedWarnings() adds after the conversion, with the place
// of the first.
TEST(ConversionTest, WarningsOfOneKindAreCounted) {
    ConversionSettings lenient;
    lenient.lenient = true;
    const Converted converted = convertText(kInch + "G98*G98*G98*M02*", lenient);
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.warnings,
              "kxd: t.gbr:5:1: warning: unknown G-code G98: passed over in G98*\n"
              "kxd: t.gbr:5:1: warning: 2 more like the one here (unknown G-code)\n");
}

}  // namespace

namespace {

// Text the file gives, as every report and the list show it: control characters, the
// C1 codes and bytes outside printable ASCII as \xNN, so that nothing of it acts on the
// operator's terminal or breaks a line of the list.
struct FileTextCase {
    const char* name;
    std::string gerber;
    bool lenient;
    std::string Converted::*where;
    std::string shown;  // a line, or part of one, of what `where` holds
};

void PrintTo(const FileTextCase& c, std::ostream* out) {
    *out << c.name;
}

class FileTextTest : public testing::TestWithParam<FileTextCase> {};

TEST_P(FileTextTest, IsShownEscaped) {
    const FileTextCase& c = GetParam();
    ConversionSettings settings;
    settings.lenient = c.lenient;
    const Converted converted = convertText(c.gerber, settings);
    const std::string& text = converted.*c.where;
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    for (const std::string* all : {&converted.list, &converted.warnings, &converted.error}) {
        const auto raw = std::find_if(all->begin(), all->end(), [](char byte) {
            const auto b = static_cast<unsigned char>(byte);
            return b != '\n' && (b < 32 || b >= 127);
        });
        EXPECT_EQ(raw, all->end()) << "a raw byte at " << raw - all->begin();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, FileTextTest,
    testing::Values(
        FileTextCase{"FileFunction",
                     "%TF.FileFunction,Other,\x1b]0;x\x07\xc2\x9b\xff*%" + kInch + "M02*", false,
                     &Converted::list,
                     "# file function Other,\\x1B]0;x\\x07\\xC2\\x9B\\xFF: no row of ktx's layer "
                     "form; plot it with kpx not mirrored\n"},
        FileTextCase{"FileFunctionAsComment",
                     "G04 #@! TF.FileFunction,Copper,L1,Top\x1b[2J*\n" + kInch + "M02*", false,
                     &Converted::list, "# file function Copper,L1,Top\\x1B[2J: "},
        FileTextCase{"MacroName",
                     kHead + "%AMR\x1b[5m*1,1,$1,0,0*%%ADD15R\x1b[5m,0.1*%D15*X0Y0D03*M02*",
                     false, &Converted::list, "# painted: D15 R\\x1B[5m 100 100 - - - 1 0\n"},
        FileTextCase{"ApertureName", kHead + "\n%ADD10Q\x1b[2J\xc2\x85,1*%M02*", false,
                     &Converted::error,
                     "error: unknown aperture template \"Q\\x1B[2J\\xC2\\x85\" (no macro of that "
                     "name) in %ADD10Q\\x1B[2J\\xC2\\x85,1*%"},
        FileTextCase{"MacroNameInAnError", kHead + "%AMB\x9b" "1m*1,1,$1x(2,0,0*%M02*", false,
                     &Converted::error, "error: macro B\\x9B1m, statement 1: "},
        FileTextCase{"ParameterName", kInch + "%\x1b[5m*%M02*", true, &Converted::warnings,
                     "warning: unknown parameter block \\x1B[: passed over in %\\x1B[5m*%\n"},
        FileTextCase{"RepeatedKind",
                     kHead + "%ADD10R,\x1b" "1*%%ADD11R,\x1b" "1*%M02*", true,
                     &Converted::warnings, "1 more like the one here (\"\\x1B1\" is not a number)"}),
    [](const testing::TestParamInfo<FileTextCase>& info) { return std::string(info.param.name); });

// A drill file through the whole conversion: its holes and slots in the flat file, its
// tools in the aperture list.
ConversionSettings drillSettings() {
    ConversionSettings settings;
    settings.sourceName = "t.drl";
    return settings;
}

// Three tools, taken up in an order that is not their sizes', two of them one size: one
// D-code a size, the smallest D10; holes flashed, the G85 slot and the routed path
// stroked with their tool's width.
const std::string kDrillBoard =
    "M48\n"
    "METRIC,TZ\n"
    "T01C0.800\n"
    "T02C1.000\n"
    "T03C0.800\n"
    "T04C3.200\n"
    "%\n"
    "G90\n"
    "T02\n"
    "X2540Y2540\n"
    "X5080\n"
    "T01\n"
    "X2540Y5080\n"
    "R2X2540\n"
    "T03\n"
    "X0Y0G85X0Y2540\n"
    "G00X10160Y0\n"
    "M15\n"
    "G01Y2540\n"
    "M16\n"
    "G05\n"
    "M30\n";

TEST(ConversionTest, ADrillFilesHolesAreFlashesAndSlotsStrokesOfOneDcodeASize) {
    const Converted converted = convertText(kDrillBoard, drillSettings());
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.flat,
              "D11*\n"
              "X1000Y1000D03*\n"
              "X2000Y1000D03*\n"
              "D10*\n"
              "X1000Y2000D03*\n"
              "X2000Y2000D03*\n"
              "X3000Y2000D03*\n"
              "X0Y0D02*\n"
              "G01X0Y1000D01*\n"
              "X4000Y0D02*\n"
              "X4000Y1000D01*\n"
              "M02*\n");
    EXPECT_EQ(listRows(converted.list),
              "D10 T1+T3 C 31.4961 31.4961 0 - - 3 2 merged: tools of one size; kept\n"
              "D11 T2 C 39.3701 39.3701 0 - - 2 0 kept\n");
    EXPECT_NE(converted.list.find("# a drill file: its drill film is plotted with kpx not "
                                  "mirrored\n"),
              std::string::npos);
    EXPECT_NE(converted.header.find("units of the source: millimetre, format 3.3, trailing zeros kept"),
              std::string::npos);
    EXPECT_TRUE(converted.facts.drill);
    EXPECT_EQ(converted.warnings, "");
}

TEST(ConversionTest, OriginMovesADrillFilesHolesWithTheirEdges) {
    ConversionSettings settings = drillSettings();
    settings.origin = true;
    const Converted converted =
        convertText("M48\nINCH,TZ\nT1C0.100\n%\nT1\nX20000Y30000\nX25000\nM30\n", settings);
    ASSERT_EQ(converted.error, "");
    // The 100 mil hole's edge at 1.95 inch, 2.95 inch goes to 0,0.
    EXPECT_EQ(converted.flat, "D10*\nX500Y500D03*\nX5500Y500D03*\nM02*\n");
}

TEST(ConversionTest, ADrillHoleWithoutAToolStopsOrIsPassedOver) {
    const std::string file = "M48\nINCH,TZ\nT1C0.02\n%\nX1000Y1000\nT1\nX2000Y1000\nT5\nX1\nM30\n";
    EXPECT_EQ(convertText(file, drillSettings()).error,
              "kxd: t.drl:5:1: error: a hole with no tool in the spindle (none taken up, or T0) "
              "(--lenient passes over it)");
    ConversionSettings lenient = drillSettings();
    lenient.lenient = true;
    const Converted converted = convertText(file, lenient);
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.flat, "D10*\nX2000Y1000D03*\nM02*\n");
    // Each fault said once, though the file is read twice.
    EXPECT_EQ(converted.warnings,
              "kxd: t.drl:5:1: warning: a hole with no tool in the spindle (none taken up, or "
              "T0): passed over\n"
              "kxd: t.drl:9:1: warning: a hole of T5, which has no size (T5C...): passed over\n");
}

TEST(ConversionTest, SegmentsChangeNothingOfADrillFileOfAFileWithoutArcs) {
    ConversionSettings settings = drillSettings();
    settings.segments = true;
    const Converted plain = convertText(kDrillBoard, drillSettings());
    const Converted segments = convertText(kDrillBoard, settings);
    ASSERT_EQ(segments.error, "");
    EXPECT_EQ(segments.flat, plain.flat);
}

// The demo's drill file drills its boards' pads: every hole is flashed where a pad of
// the top or bottom copper is, and the test point's slot runs along its oblong pad.
std::string demoFile(const std::string& name) {
    std::ifstream in(std::string(DEMO_FOLDER) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> flashes(const std::string& flat) {
    std::vector<std::string> places;
    std::istringstream lines(flat);
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with("D03*")) places.push_back(line.substr(0, line.size() - 4));
    }
    return places;
}

TEST(ConversionTest, TheDemosDrillFileDrillsItsPads) {
    ConversionSettings settings;
    settings.sourceName = "drill.drl";
    const Converted drill = convertText(demoFile("drill.drl"), settings);
    ASSERT_EQ(drill.error, "");
    std::vector<std::string> pads = flashes(convertText(demoFile("ext-top.gbr")).flat);
    for (const std::string& pad : flashes(convertText(demoFile("ext-bottom.gbr")).flat))
        pads.push_back(pad);
    const std::vector<std::string> holes = flashes(drill.flat);
    EXPECT_EQ(holes.size(), 7u);
    for (const std::string& hole : holes)
        EXPECT_NE(std::find(pads.begin(), pads.end(), hole), pads.end()) << hole;
    // The slot, 0.8 mm long, centred on TP1's oblong pad (35, 10 mm, which kxd paints:
    // it has no flash to find).
    EXPECT_NE(drill.flat.find("X13780Y3780D02*\nG01X13780Y4094D01*\n"), std::string::npos);
    EXPECT_NE(demoFile("ext-top.gbr").find("D12*\n%TO.C,TP1*%\nX35000000Y10000000D03*"),
              std::string::npos);
}

}  // namespace
