#include "importer/painting/painting_stage.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/conversion_fixture.h"

namespace {

// Inch, format 2.4: D10 a 100 mil square, D11 a 20 mil circle. The paint aperture is
// 5 mil; the flat file numbers D-codes in order of first use.
const std::string kHead = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10R,0.1X0.1*%\n%ADD11C,0.02*%\n";

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// How many blocks of the flat file end with `ending`.
int blocksEndingWith(const std::string& flat, const std::string& ending) {
    int count = 0;
    for (std::size_t at = flat.find(ending); at != std::string::npos;
         at = flat.find(ending, at + 1))
        ++count;
    return count;
}

TEST(PaintingStageTest, AClearObjectCutsOnlyTheDarkOnesBeforeItThatItTouches) {
    // Two squares; a clear circle on the first; a dark circle on the same spot after it.
    const Converted converted =
        convertText(kHead + "D10*X0Y0D03*X5000Y0D03*%LPC*%D11*X0Y0D03*%LPD*%X0Y0D03*M02*");
    ASSERT_EQ(converted.error, "");
    // The square far from the clear circle and the later dark circle stay flashes; the
    // cut square is painted instead.
    EXPECT_TRUE(has(converted.flat, "D11*\nX5000Y0D03*\n")) << converted.flat;
    EXPECT_FALSE(has(converted.flat, "X0Y0D03*\nX5000Y0D03*")) << converted.flat;
    EXPECT_TRUE(has(converted.flat, "D12*\nX0Y0D03*\n")) << converted.flat;
    EXPECT_TRUE(has(converted.list, "# painted with D10 (5 mil): ")) << converted.list;
    EXPECT_TRUE(has(converted.list, " strokes, 1 areas, 1 of them cut by clear objects\n"))
        << converted.list;
    EXPECT_TRUE(has(converted.list,
                    "# objects of clear polarity: 1, taken away from the dark "
                    "ones before them\n"));
    // The painted square's strokes keep inside it (and around the hole, outside the circle).
    EXPECT_EQ(blocksEndingWith(converted.flat, "D03*"), 2);
}

TEST(PaintingStageTest, AClearObjectBeforeADarkOneLeavesItAsItIs) {
    const Converted converted = convertText(kHead + "%LPC*%D11*X0Y0D03*%LPD*%D10*X0Y0D03*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.flat, "D10*\nX0Y0D03*\nM02*\n");
    EXPECT_FALSE(has(converted.list, "# painted"));
}

TEST(PaintingStageTest, AStartAgainGivesEachWarningOnceAndCountsItOnce) {
    // Two sequence numbers before the clear object, one after: the conversion starts
    // again at the clear object, and the warning is still given once, with 2 more.
    const Converted converted =
        convertText(kHead + "N1D10*X0Y0D03*N2D10*%LPC*%D11*X0Y0D03*%LPD*%N3D10*M02*");
    ASSERT_EQ(converted.error, "");
    const std::string& w = converted.warnings;
    EXPECT_NE(w.find("warning: a sequence number"), std::string::npos) << w;
    EXPECT_EQ(w.find("warning: a sequence number"), w.rfind("warning: a sequence number")) << w;
    EXPECT_TRUE(has(w, "warning: 2 more like the one here")) << w;
}

TEST(PaintingStageTest, ARegionIsPaintedAndNothingElseOfItIsWritten) {
    const Converted converted =
        convertText(kHead + "G36*X0Y0D02*G01X1000Y0D01*X1000Y1000D01*X0Y1000D01*X0Y0D01*G37*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_TRUE(has(converted.list, "# regions: 1, painted\n")) << converted.list;
    EXPECT_TRUE(has(converted.list, " strokes, 1 areas\n")) << converted.list;
    EXPECT_EQ(blocksEndingWith(converted.flat, "D03*"), 0);
    // Every stroke keeps half the paint aperture (25 tenths) inside the 1000 square.
    for (std::size_t at = converted.flat.find('X'); at != std::string::npos;
         at = converted.flat.find('X', at + 1)) {
        const long x = std::stol(converted.flat.substr(at + 1));
        const long y = std::stol(converted.flat.substr(converted.flat.find('Y', at) + 1));
        EXPECT_GE(x, 25);
        EXPECT_LE(x, 975);
        EXPECT_GE(y, 25);
        EXPECT_LE(y, 975);
    }
}

TEST(PaintingStageTest, ANegativeImageIsTheDarkBoxLessItsObjects) {
    // In a negative image the dark circle is clear film in the painted box, and the
    // clear one, which nothing after it cuts, is a flash.
    const Converted converted =
        convertText("%IPNEG*%" + kHead + "D11*X0Y0D03*%LPC*%X5000Y5000D03*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(blocksEndingWith(converted.flat, "D03*"), 1) << converted.flat;
    EXPECT_TRUE(has(converted.flat, "D11*\nX5000Y5000D03*\n")) << converted.flat;
    EXPECT_FALSE(has(converted.flat, "X0Y0D03*")) << converted.flat;
    EXPECT_TRUE(has(converted.list, " strokes, 1 areas\n")) << converted.list;
    EXPECT_TRUE(has(converted.list, "# the source is a negative image")) << converted.list;
}

TEST(PaintingStageTest, APaintedApertureIsListedWithoutACodeOfItsOwn) {
    const Converted converted = convertText(kHead + "%ADD13P,0.1X6X30*%D13*X0Y0D03*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_TRUE(has(converted.list, "# painted: D13 P 100 100 0 6 30 1 0\n")) << converted.list;
    EXPECT_EQ(listRows(converted.list).substr(0, 18), "D10 - C 5 5 0 - - ");
}

}  // namespace

namespace {

TEST(PaintingStageTest, PaintingBeyondItsBoundIsAnError) {
    // An inch square takes some 250 hatch lines of the 5 mil paint aperture.
    ConversionSettings settings;
    settings.limits.paintStrokes = 100;
    const Converted converted = convertText(
        kHead + "G36*X0Y0D02*G01X10000Y0D01*X10000Y10000D01*X0Y10000D01*X0Y0D01*G37*M02*",
        settings);
    EXPECT_EQ(converted.error,
              "kxd: t.gbr:5:64: error: painting this would take more than 100 strokes of the "
              "paint aperture: choose a wider one (--paint-width)");
}

}  // namespace
