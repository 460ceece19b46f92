#include "gerber/file_start.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StartCase {
    const char* what;
    std::string bytes;
    FileStartKind kind;
    long line;
    std::string text;
};

// Each opening with what it is taken for: the drill files of the common CAD programs and
// of a bare drilling machine, files that are no Gerber, and plain and extended Gerber
// openings that must stay Gerber.
TEST(FileStartTest, TheOpeningDecidesWhatAFileIs) {
    const StartCase cases[] = {
        {"drill header", "M48\r\nINCH,LZ\r\nT01C0.0300\r\n%\r\nT01\r\nX1000Y2000\r\nM30\r\n",
         FileStartKind::kDrillHeader, 1, "M48"},
        {"header after comments", "; DRILL file\n; FORMAT={-:-/ absolute / inch}\nM48\nINCH\n",
         FileStartKind::kDrillHeader, 3, "M48"},
        {"header after a percent line", "%\nM48\nM72\nT01C0.0236\n%\nT01\nX1Y1\nM30\n",
         FileStartKind::kDrillHeader, 2, "M48"},
        {"tools without header", "T01C0.032\nT02C0.040\n%\nT01\nX1000Y1000\nM30\n",
         FileStartKind::kDrillTool, 1, "T01C0.032"},
        {"tool alone", "  T1\nX1000Y1000\nX2000Y1000\n", FileStartKind::kDrillTool, 1, "T1"},
        {"holes alone", "\nX1000Y1000\nY2000\nM30\n", FileStartKind::kDrillHole, 2, "X1000Y1000"},
        {"text", "Board notes\r\nrevision 2 * fixed\r\n", FileStartKind::kNotGerber, 1,
         "Board notes"},
        {"text after blank lines", "\n\n  hello, world\n", FileStartKind::kNotGerber, 3,
         "hello, world"},
        {"a C comment", "/* the pads */\nint pads = 3;\n", FileStartKind::kNotGerber, 1, "/"},
        {"a word letter without a number", "X marks the spot*", FileStartKind::kNotGerber, 1,
         "X marks the spot"},
        {"a number but no star", "X100Y100\n", FileStartKind::kNotGerber, 1, "X100Y100"},
        {"plain Gerber", "G54D10*X1000Y1000D02*D01*X2000Y1000*M02*", FileStartKind::kGerber, 0,
         ""},
        {"one block a line", "G04 Demo board, top copper*\r\nG54D15*\r\nX000000Y000000D02*\r\n",
         FileStartKind::kGerber, 0, ""},
        {"a modal move first", "X1000Y2000*D01*X3000*M02*", FileStartKind::kGerber, 0, ""},
        {"a move across lines", "X1000Y2000\nD02*M02*", FileStartKind::kGerber, 0, ""},
        {"a sequence number", "N1G54D10*N2X1Y1D03*M02*", FileStartKind::kGerber, 0, ""},
        {"blanks between letter and number", "G 54 D10*M02*", FileStartKind::kGerber, 0, ""},
        {"empty blocks first", "**\r\nD10*M02*", FileStartKind::kGerber, 0, ""},
        {"a byte order mark", "\xEF\xBB\xBFG04 x*M02*", FileStartKind::kGerber, 0, ""},
        {"extended Gerber", "%FSLAX24Y24*%\n%MOIN*%\nM02*", FileStartKind::kGerber, 0, ""},
        {"extended with attributes", "%TF.FileFunction,Copper,L1,Top*%\nG04 T1*\n",
         FileStartKind::kGerber, 0, ""},
        {"empty", "", FileStartKind::kGerber, 0, ""},
        {"blanks alone", " \r\n\t\n", FileStartKind::kGerber, 0, ""},
        {"zero bytes", std::string(100, '\0'), FileStartKind::kGerber, 0, ""},
    };
    for (const StartCase& c : cases) {
        const FileStart start = classifyFileStart(c.bytes, true);
        EXPECT_EQ(start.kind, c.kind) << c.what;
        EXPECT_EQ(start.line, c.line) << c.what;
        EXPECT_EQ(start.text, c.text) << c.what;
    }
}

// What is read of a file is its start alone: a first block too long to be looked at, or
// a line cut off where the reading stops, decides nothing.
TEST(FileStartTest, OnlyWhatIsReadWholeDecides) {
    const std::string longComment = "G04 " + std::string(kFileStartBytes, 'x');
    EXPECT_EQ(classifyFileStart(longComment.substr(0, kFileStartBytes), false).kind,
              FileStartKind::kGerber);
    // A hole on the last line read may go on past it (X1000Y2000D01*): no hole.
    EXPECT_EQ(classifyFileStart("G04 title\nX1000Y2000", false).kind, FileStartKind::kGerber);
    // Read whole, a file that never ends a block holds no Gerber.
    EXPECT_EQ(classifyFileStart("G04 title\n", true).kind, FileStartKind::kNotGerber);
    // A long drill file is one by its first lines.
    std::string drill = "M48\nINCH\nT01C0.030\n%\nT01\n";
    while (drill.size() < kFileStartBytes)
        drill += "X1000Y2000\n";
    EXPECT_EQ(classifyFileStart(drill.substr(0, kFileStartBytes), false).kind,
              FileStartKind::kDrillHeader);
}

TEST(FileStartTest, ReadsTheStartOfAFileAndLongTextIsCut) {
    RecordFile drill = recordFileFrom("\r\nT12C0.8" + std::string(3000, '\n') + "X1Y1\n", "d.drl");
    const FileStart start = readFileStart(drill);
    EXPECT_EQ(start.kind, FileStartKind::kDrillTool);
    EXPECT_EQ(drillEvidence(start), "line 2 \"T12C0.8\" is a drill file's tool");

    RecordFile text = recordFileFrom(std::string(50, 'a') + "\n", "notes.txt");
    const FileStart notGerber = readFileStart(text);
    EXPECT_EQ(notGerber.kind, FileStartKind::kNotGerber);
    EXPECT_EQ(notGerber.text, std::string(40, 'a') + "...");
    EXPECT_EQ(drillEvidence(notGerber), "");

    RecordFile header = recordFileFrom("M48\n", "h.drl");
    EXPECT_EQ(drillEvidence(readFileStart(header)), "line 1 \"M48\" opens a drill file's header");
    RecordFile holes = recordFileFrom("X1Y1\nX2Y2\n", "x.drl");
    EXPECT_EQ(drillEvidence(readFileStart(holes)), "line 1 \"X1Y1\" is a drill file's hole");
}

}  // namespace
