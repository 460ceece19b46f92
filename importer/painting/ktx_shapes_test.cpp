#include "importer/painting/ktx_shapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "importer/conversion.h"
#include "platform/record_file.h"

namespace {

// `gerber` converted as for ktx (--segments); its writer holds the flat file's shapes.
std::unique_ptr<Conversion> convertedForKtx(const std::string& gerber) {
    ConversionSettings settings;
    settings.segments = true;
    auto conversion = std::make_unique<Conversion>(settings);
    convert(
        *conversion, [&] { return recordFileFrom(gerber, "t.gbr"); }, settings);
    return conversion;
}

// The entry of ktx's table for the flat file's `n`th D-code.
DcodeShape entryOf(const FlatWriter& writer, int n) {
    return ktxShapeOf(writer.shapes->shapes[static_cast<std::size_t>(writer.codeShapes[n])],
                      *writer.shapes);
}

TEST(KtxShapesTest, EachTemplateTakesItsNearestShapeCode) {
    const std::string gerber =
        "%FSLAX24Y24*%%MOIN*%%ADD10C,0.0105*%%ADD11R,0.06X0.03*%%ADD12O,0.05X0.1*%"
        "%ADD13P,0.1X8*%%ADD14P,0.1X6*%%AMT*6,0,0,0.2,0.01,0.01,2,0.005,0.25,0*%%ADD15T*%"
        "%AMROUND*1,1,0.03,0,0*%%ADD16ROUND*%%AMRR*21,1,0.05,0.02,0,0,0*1,1,0.02,0.025,0*%"
        "%ADD17RR*%D10*X0Y0D03*D11*X0Y0D03*D12*X0Y0D03*D13*X0Y0D03*D14*X0Y0D03*D15*X0Y0D03*"
        "D16*X0Y0D03*D17*X0Y0D03*M02*";
    // For ktx the pads its table says as they are stay pads; the hexagon and the rounded
    // bar are painted, with the paint aperture as the last D-code.
    const std::unique_ptr<Conversion> conversion = convertedForKtx(gerber);
    const FlatWriter& writer = conversion->writer;
    ASSERT_EQ(writer.codeShapes.size(), 7u);
    const auto entry = [&](int n) { return entryOf(writer, n); };
    const auto same = [](const DcodeShape& a, float x, float y, float shape) {
        return a.xSize == x && a.ySize == y && a.shape == shape;
    };
    EXPECT_TRUE(same(entry(0), 10.5f, 10.5f, kKtxRound));
    EXPECT_TRUE(same(entry(1), 60, 30, kKtxRectangular));
    EXPECT_TRUE(same(entry(2), 50, 100, kKtxEllipse));
    EXPECT_TRUE(same(entry(3), 100, 100, kKtxOct));
    EXPECT_TRUE(same(entry(4), 250, 250, kKtxMoire));
    EXPECT_TRUE(same(entry(5), 30, 30, kKtxRound));
    EXPECT_TRUE(same(entry(6), 5, 5, kKtxRound));  // the paint aperture, its strokes at the end
    // The nearest code of a shape it does not say as it is: a bar with a round end.
    const ApertureShape& bar = writer.shapes->shapes.back();
    EXPECT_FALSE(ktxSays(bar, *writer.shapes));
    EXPECT_TRUE(same(ktxShapeOf(bar, *writer.shapes), 60, 20, kKtxRectangular));
}

struct MillimetreCase {
    const char* name;
    std::string definitions;  // the aperture as D10, and any macro it needs
    float xSize, ySize, shape;
};

void PrintTo(const MillimetreCase& c, std::ostream* out) {
    *out << c.name;
}

class MillimetreSizeTest : public testing::TestWithParam<MillimetreCase> {};

// ktx's table holds sizes in mils to a tenth: a millimetre aperture is nearly never a
// whole tenth of a mil, and is entered as the nearest one, up from a half.
TEST_P(MillimetreSizeTest, EntersTheNearestTenthOfAMil) {
    const MillimetreCase& c = GetParam();
    const std::string gerber = "%FSLAX34Y34*%%MOMM*%" + c.definitions + "D10*X0Y0D03*M02*";
    const std::unique_ptr<Conversion> conversion = convertedForKtx(gerber);
    const FlatWriter& writer = conversion->writer;
    ASSERT_EQ(writer.codeShapes.size(), 1u);
    const DcodeShape entry = entryOf(writer, 0);
    EXPECT_EQ(entry.xSize, c.xSize);
    EXPECT_EQ(entry.ySize, c.ySize);
    EXPECT_EQ(entry.shape, c.shape);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MillimetreSizeTest,
    testing::Values(
        // 196.85 tenths of a mil.
        MillimetreCase{"HalfMillimetreCircle", "%ADD10C,0.5*%", 19.7f, 19.7f, kKtxRound},
        // 98.425: down.
        MillimetreCase{"QuarterMillimetreCircle", "%ADD10C,0.25*%", 9.8f, 9.8f, kKtxRound},
        // 314.96 by 590.55.
        MillimetreCase{"Rectangle", "%ADD10R,0.8X1.5*%", 31.5f, 59.1f, kKtxRectangular},
        // 137.80 by 236.22.
        MillimetreCase{"Obround", "%ADD10O,0.35X0.6*%", 13.8f, 23.6f, kKtxEllipse},
        // 393.70.
        MillimetreCase{"Octagon", "%ADD10P,1X8*%", 39.4f, 39.4f, kKtxOct},
        // Its extent, 196.85 each way.
        MillimetreCase{"MacroCircle", "%AMPAD*1,1,0.5,0,0*%%ADD10PAD*%", 19.7f, 19.7f, kKtxRound}),
    [](const testing::TestParamInfo<MillimetreCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
