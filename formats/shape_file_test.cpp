/*
 * Checks the shape table's text, its way through a file and back, and the reports for files that
 * can't be used. Expected text and positions are worked out in the tests themselves, so a shift of
 * one number in the layout shows up. Files are written in temporary folders.
 */
#include "formats/shape_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_items_fixture.h"

namespace {

TEST(ShapeFileTest, TheTextIsKtxsOwnAndReadsBack) {
    DcodeShapes shapes{};
    shapes[10] = {12.5f, 7, 2};
    shapes[249] = {0.25f, -3, 6};
    const std::string text = shapeFileText(shapes);
    std::string expected;
    for (int n = 1; n <= kShapeItems; ++n) {
        // Entry d starts at number 3 * (d - 1) + 1, so entry 10 fills numbers 28 to 30 and entry
        // 249 the last three, 745 to 747.
        const float value = n == 28    ? 12.5f
                            : n == 29  ? 7
                            : n == 30  ? 2
                            : n == 745 ? 0.25f
                            : n == 746 ? -3
                            : n == 747 ? 6
                                       : 0;
        expected += screenNumber(value) + "\r\n";
    }
    EXPECT_EQ(text, expected);
    TempFolder folder;
    ReplacementFile file = writeShapeFile(folder.file("ktx.inf"), shapes);
    EXPECT_FALSE(folder.exists("ktx.inf")) << "there only once committed";
    commitReplacement(file);
    EXPECT_EQ(folder.read("ktx.inf"), expected);
    // The sizes chosen, such as 12.5 and 0.25, are exact in binary, so the values read back can be
    // compared for equality.
    const DcodeShapes again = loadShapeFile(folder.file("ktx.inf"), "loading");
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        EXPECT_EQ(again[dcode].xSize, shapes[dcode].xSize) << dcode;
        EXPECT_EQ(again[dcode].ySize, shapes[dcode].ySize) << dcode;
        EXPECT_EQ(again[dcode].shape, shapes[dcode].shape) << dcode;
    }
}

TEST(ShapeFileTest, AnySeparatorsAndWhatFollowsTheLastNumberIsIgnored) {
    // A comma, a blank, CR LF and a bare LF each separate two numbers here; the fourth number
    // already belongs to entry 2.
    std::string text = "1.5,2 3\r\n4\n";
    for (int n = 5; n <= kShapeItems; ++n)
        text += "0,";
    // The three nines are numbers 748 to 750. Had one been taken into the table, the last entry's
    // shape would not be 0.
    TextItemReader reader = textItemsFrom(text + "9,9,9", "ktx.inf");
    const DcodeShapes shapes = readShapeFile(reader);
    EXPECT_EQ(shapes[1].xSize, 1.5f);
    EXPECT_EQ(shapes[1].ySize, 2);
    EXPECT_EQ(shapes[1].shape, 3);
    EXPECT_EQ(shapes[2].xSize, 4);
    EXPECT_EQ(shapes[249].shape, 0);
}

TEST(ShapeFileTest, AShortFileOrAHugeNumberIsRefusedWithWhatTheFileHolds) {
    // Written out in full instead of built from the constants, so that a change to the count or
    // the D-code range is noticed here.
    const std::string step =
        "loading the D-code shapes; ktx.inf holds 747 numbers: X size, Y size and shape of "
        "D-codes 1 to 249";
    EXPECT_EQ(shapeFileStep("loading the D-code shapes"), step);
    struct Case {
        std::string text;
        ErrorCode code;
        std::string reason;
    };
    // The third text is short as well, but its second number is converted before the shortage is
    // met, so the number is what gets reported.
    const std::vector<Case> cases = {
        {"1,2,3\r\n", ErrorCode::kTooFewItems, "it holds 3 numbers, not 747"},
        {"", ErrorCode::kTooFewItems, "it holds 0 numbers, not 747"},
        {"1,1E40,3\r\n", ErrorCode::kNumberTooLarge, "item 2: 1E40"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.write("ktx.inf", c.text);
        try {
            (void)loadShapeFile(folder.file("ktx.inf"), "loading the D-code shapes");
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, c.code) << c.text;
            EXPECT_EQ(error.subject, folder.file("ktx.inf"));
            EXPECT_EQ(error.reason, c.reason);
            EXPECT_EQ(error.step, step);
        }
    }
}

}  // namespace
