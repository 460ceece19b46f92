/*
 * Feeds the parser good and faulty texts and the loader different kinds of file, comparing the
 * returned problem word for word. An empty result means success. The failing cases also start from
 * a wheel with a mark in it, to show that a refused file changes nothing there.
 */
#include "formats/wheel_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

TEST(WheelFileTest, ReadsTheMountedClasses) {
    Wheel wheel;
    // One text covers the layouts allowed: a comment line, an empty line, a leading blank, a tab
    // between words, comments after the sizes, and a CR LF among LF line ends.
    ASSERT_EQ(readWheel("# the demo wheel\n1 round 5\n\n 12\tsquare 60   # pads\n"
                        "14 rectangle 60 30\r\n7 round 31.5 hole  # for the holes\n",
                        "w", wheel),
              "");
    EXPECT_EQ(wheel[1].shape, WheelShape::kRound);
    EXPECT_EQ(wheel[1].xSize, 5);
    // A round's single size is given for Y as well.
    EXPECT_EQ(wheel[1].ySize, 5);
    EXPECT_EQ(wheel[12].shape, WheelShape::kSquare);
    EXPECT_EQ(wheel[12].ySize, 60);
    EXPECT_EQ(wheel[14].shape, WheelShape::kRectangle);
    EXPECT_EQ(wheel[14].xSize, 60);
    EXPECT_EQ(wheel[14].ySize, 30);
    EXPECT_EQ(wheel[7].xSize, 31.5);
    EXPECT_TRUE(wheel[7].holePass);
    EXPECT_FALSE(wheel[1].holePass);
    EXPECT_EQ(wheel[2].shape, WheelShape::kNone);
}

TEST(WheelFileTest, SaysWhichLineIsWrong) {
    // Each text fails at a different check or by a different route. "7 round 5 holes" has one word
    // too many, as "holes" is not the word looked for, while "7 round hole" has the right count
    // and fails when "hole" is read as a size.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"0 round 5", "w:1: \"0\" is no aperture class (1 to 19)"},
        {"20 round 5", "w:1: \"20\" is no aperture class (1 to 19)"},
        {"1.5 round 5", "w:1: \"1.5\" is no aperture class (1 to 19)"},
        {"1 round 5\n1 round 6", "w:2: class 1 is named twice"},
        {"3", "w:1: the shape is missing (round, square or rectangle)"},
        {"3 oval 5", "w:1: unknown shape \"oval\" (round, square or rectangle)"},
        {"3 round", "w:1: a round aperture takes one size in mils"},
        {"3 rectangle 5", "w:1: a rectangle aperture takes two sizes in mils"},
        {"3 square 5 5", "w:1: a square aperture takes one size in mils"},
        {"3 round -5", "w:1: \"-5\" is no size in mils"},
        {"3 round 0", "w:1: \"0\" is no size in mils"},
        {"3 round 5mil", "w:1: \"5mil\" is no size in mils"},
        {"", "w: no aperture class on the wheel (an empty wheel file)"},
        {"# classes to come\n\n", "w: no aperture class on the wheel (an empty wheel file)"},
        {"3 round 5 hole", "w:1: the hole pass uses class 7, not class 3"},
        {"7 round 5 holes", "w:1: a round aperture takes one size in mils"},
        {"7 rectangle 5 hole", "w:1: \"hole\" is no size in mils"},
        {"7 round hole", "w:1: \"hole\" is no size in mils"},
    };
    for (const auto& [text, problem] : faults) {
        Wheel wheel;
        // This mark would be lost if the parser wrote to the caller's wheel before the whole text
        // had passed.
        wheel[3].shape = WheelShape::kSquare;
        EXPECT_EQ(readWheel(text, "w", wheel), problem) << text;
        EXPECT_EQ(wheel[3].shape, WheelShape::kSquare) << "left as it was";
    }
}

// The wheel file is a file: a pipe or a device would give the wheel of whatever writes to
// it, or nothing, or wait for ever.
TEST(WheelFileTest, OnlyARegularFileIsAWheelFile) {
    TempFolder folder;
    // Nothing ever writes to this pipe, so an open that waited for a writer would hang the test
    // here.
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    // A pipe, a character device and a directory: each can be opened for reading, so it is the
    // check of the file type that turns them away.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {folder.file("fifo"), folder.file("fifo") + ": not a regular file, as a wheel file is"},
        {"/dev/null", "/dev/null: not a regular file, as a wheel file is"},
        {folder.path, folder.path + ": not a regular file, as a wheel file is"},
    };
    for (const auto& [name, problem] : cases) {
        Wheel wheel;
        wheel[3].shape = WheelShape::kSquare;
        EXPECT_EQ(loadWheel(name, wheel), problem);
        EXPECT_EQ(wheel[3].shape, WheelShape::kSquare) << "left as it was";
    }
    // The counterpart: a regular file in the same folder is accepted and its size reaches the
    // wheel.
    Wheel wheel;
    EXPECT_EQ(loadWheel(folder.write("wheel.txt", "3 round 10\n"), wheel), "");
    EXPECT_EQ(wheel[3].xSize, 10);
}

}  // namespace
