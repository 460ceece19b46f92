/*
 * Tests how CommandReader splits a file into commands, the place and offset it gives each, its
 * return to a mark and its error reports. The inputs are strings read as files in memory. readAll
 * drains a reader into Read records, which are compared whole, while whatFails turns a failed
 * reading into its message.
 */
#include "importer/reading/command_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
    bool parameterBlock;
    std::string text;
    long line, column;
    std::int64_t offset;
};

std::vector<Read> readAll(CommandReader& reader, const Diagnostics& diagnostics) {
    std::vector<Read> read;
    Command command;
    while (reader.next(command, diagnostics)) {
        // The text is copied because the command's view holds only until the next call of the
        // reader.
        read.push_back({command.parameterBlock, std::string(command.text), command.place.line,
                        command.place.column, command.offset});
    }
    return read;
}

bool operator==(const Read& a, const Read& b) {
    return a.parameterBlock == b.parameterBlock && a.text == b.text && a.line == b.line &&
           a.column == b.column && a.offset == b.offset;
}

// GoogleTest finds this by its name and prints a Read with it when a comparison fails.
void PrintTo(const Read& r, std::ostream* out) {
    *out << (r.parameterBlock ? "%" : "") << r.text << " at " << r.line << ":" << r.column << " ("
         << r.offset << ")";
}

std::string whatFails(const std::string& text) {
    CommandReader reader;
    reader.open(recordFileFrom(text, "t.gbr"));
    Diagnostics diagnostics;
    diagnostics.fileName = "t.gbr";
    try {
        readAll(reader, diagnostics);
    } catch (const ImportError& error) {
        return error.what();
    }
    // Reading to the end without an error gives an empty string, which differs from every message
    // the tests expect.
    return "";
}

TEST(CommandReaderTest, SplitsWordsAndParameterBlocksAndKnowsWhereEachBegins) {
    CommandReader reader;
    // CR LF, a lone LF and a lone CR each end a line; line ends inside a command are dropped.
    reader.open(
        recordFileFrom("%FSLAX24Y24*%\r\n%AMX*\n1,1,\r\n$1,0,0*%\rG04 a b*\n  X1\nY2D01**", "t"));
    Diagnostics diagnostics;
    const std::vector<Read> read = readAll(reader, diagnostics);
    const std::vector<Read> expected = {
        {true, "FSLAX24Y24*", 1, 1, 0}, {true, "AMX*1,1,$1,0,0*", 2, 1, 15},
        {false, "G04 a b", 5, 1, 36},   {false, "X1Y2D01", 6, 3, 47},
        {false, "", 7, 7, 56},
    };
    EXPECT_EQ(read, expected);
}

TEST(CommandReaderTest, ReadsAcrossChunksAndFromAMarkAgain) {
    std::string text;
    for (int n = 0; n < 20000; ++n)
        text += "X" + std::to_string(n) + "Y1D01*\n";
    CommandReader reader;
    reader.open(recordFileFrom(text, "t"));
    Diagnostics diagnostics;
    Command command;
    for (int n = 0; n < 15000; ++n)
        ASSERT_TRUE(reader.next(command, diagnostics));
    const SourceMark mark = reader.mark();
    ASSERT_TRUE(reader.next(command, diagnostics));
    EXPECT_EQ(command.text, "X15000Y1D01");
    EXPECT_EQ(command.place.line, 15001);
    for (int n = 0; n < 100; ++n)
        ASSERT_TRUE(reader.next(command, diagnostics));
    reader.seek(SourceMark{});
    ASSERT_TRUE(reader.next(command, diagnostics));
    EXPECT_EQ(command.text, "X0Y1D01");
    reader.seek(mark);
    ASSERT_TRUE(reader.next(command, diagnostics));
    EXPECT_EQ(command.text, "X15000Y1D01");
    EXPECT_EQ(command.place.line, 15001);
    EXPECT_EQ(command.place.column, 1);
    // A second reader of the same bytes keeps its own place.
    CommandReader again;
    again.openAgain(reader);
    ASSERT_TRUE(again.next(command, diagnostics));
    EXPECT_EQ(command.text, "X0Y1D01");
    // The reader had last given X15000, so X15001 shows that opening the second one did not move
    // it.
    ASSERT_TRUE(reader.next(command, diagnostics));
    EXPECT_EQ(command.text, "X15001Y1D01");
}

TEST(CommandReaderTest, ReportsACommandCutOffAtItsStart) {
    EXPECT_EQ(
        whatFails("G01*\n  X1Y1"),
        "kxd: t.gbr:2:3: error: the file ends inside a command: its \"*\" is missing in X1Y1");
    EXPECT_EQ(whatFails("%MOIN*%\n%FSLAX24Y24*"),
              "kxd: t.gbr:2:1: error: the file ends inside a parameter block: its closing \"%\" is "
              "missing in %FSLAX24Y24*");
    // The place is where the command begins, column 1, not column 5 where the "%" stands.
    EXPECT_EQ(whatFails("X1Y1%MOIN*%"),
              "kxd: t.gbr:1:1: error: a parameter block begins inside a command: its \"*\" is "
              "missing in X1Y1");
    // With "G04 " the command has 14 characters more than the limit, so the reading stops before
    // its "*". The report quotes the first 60 characters: those four and 56 ones.
    const std::string huge(kLongestCommand + 10, '1');
    EXPECT_EQ(
        whatFails("G04 " + huge + "*"),
        "kxd: t.gbr:1:1: error: a command longer than 1048576 characters: its end is missing in "
        "G04 " +
            std::string(56, '1') + "...");
}

TEST(CommandReaderTest, BlanksAndLineEndsAloneAreNoCommand) {
    CommandReader reader;
    reader.open(recordFileFrom(" \r\n\t\n", "t"));
    Diagnostics diagnostics;
    // The end of the input makes next() return false; it is no error, even when no command came
    // before it.
    EXPECT_TRUE(readAll(reader, diagnostics).empty());
}

}  // namespace
