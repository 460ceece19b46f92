#include "formats/dcode_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/error_report.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_items_fixture.h"

namespace {

TEST(DcodeFileTest, NamesAndLoading) {
    EXPECT_EQ(dcodeFileName(1), "D_code.01");
    EXPECT_EQ(dcodeFileName(16), "D_code.16");
    EXPECT_EQ(dcodeFileName(42), "D_code.42");

    std::string text;
    for (int n = 1; n <= kHighestDcode; ++n)
        text += std::to_string(n % 30) + (n % 10 ? " " : "\r\n");
    TextItemReader full = textItemsFrom(text + "999\r\n", "D_code.01");
    DcodeTable table = readDcodeFile(full);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 1);
    EXPECT_EQ(table[29], 29);
    EXPECT_EQ(table[30], 0);
    EXPECT_EQ(table[249], 9);

    // A kind with a fraction is its nearest whole kind, halves to even, as every step
    // that looks at it then sees it.
    std::string fractions = "0.4,-0.6,2.5,3.5,-0.4,7.6,19.5\r\n";
    for (int n = 8; n <= kHighestDcode; ++n)
        fractions += "0\r\n";
    TextItemReader rounded = textItemsFrom(fractions, "D_code.03");
    table = readDcodeFile(rounded);
    const float wholeKinds[] = {0, -1, 2, 4, 0, 8, 20};
    for (int dcode = 1; dcode <= 7; ++dcode) {
        EXPECT_EQ(table[dcode], wholeKinds[dcode - 1]) << dcode;
        EXPECT_FALSE(std::signbit(table[dcode]) && table[dcode] == 0) << dcode;
    }

    TextItemReader shortOne = textItemsFrom("1,2,3", "D_code.02");
    try {
        (void)readDcodeFile(shortOne);
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kTooFewItems);
        EXPECT_EQ(error.subject, "D_code.02");
        EXPECT_EQ(error.reason, "it holds 3 numbers, not 249");
    }
}

TEST(DcodeFileTest, ANumberBeyondTheFloatRangeIsRefusedForTheStepThatOpenedIt) {
    TempFolder folder;
    std::string text = "1,1E40";
    for (int n = 3; n <= kHighestDcode; ++n)
        text += ",0";
    folder.write("D_code.01", text);
    try {
        (void)loadDcodeFile(folder.file("D_code.01"), "loading the D-code file");
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kNumberTooLarge);
        EXPECT_EQ(error.subject, folder.file("D_code.01"));
        EXPECT_EQ(error.reason, "D-code 2");
        EXPECT_EQ(error.step, "loading the D-code file");
    }
}

TEST(DcodeFileTest, TheFileHolds249NumbersTenToALine) {
    DcodeTable kinds{};
    kinds[10] = 3;
    kinds[249] = 21;
    const std::string text = dcodeFileText(kinds);
    EXPECT_EQ(text.substr(0, 40), "0,0,0,0,0,0,0,0,0,3\r\n0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(text.substr(text.size() - 20), "0,0,0,0,0,0,0,0,21\r\n");
    int lines = 0;
    int numbers = 1;
    for (const char c : text) {
        lines += c == '\n';
        numbers += c == ',' || c == '\n';
    }
    EXPECT_EQ(lines, 25);
    EXPECT_EQ(numbers - 1, 249);
}

// What is written is read back as the very kind it was read as, however the entry was
// written before: a program that keeps an entry keeps what kpx plots with.
TEST(DcodeFileTest, EveryKindIsWrittenAsItReadsBack) {
    // An entry as it stands in a file, and as it is written again.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"2.6", "3"},
        {"2.5", "2"},
        {"3.5", "4"},
        {"-0.4", "0"},
        {"-0.6", "-1"},
        {"24", "24"},
        // Kinds no plotter has, kept all the same: a float's whole numbers, the longer
        // ones in the shorter form with an exponent.
        {"1e9", "1e+09"},
        {"16777217", "16777216"},
        {"123456789", "123456792"},
        {"1E20", "1e+20"},
        {"3.4E38", "3.4e+38"},
    };
    std::string text;
    for (int n = 1; n <= kHighestDcode; ++n) {
        const std::size_t entry = static_cast<std::size_t>(n) % entries.size();
        text += entries[entry].first + (n % 7 ? " " : "\r\n");
    }
    TextItemReader first = textItemsFrom(text, "D_code.04");
    const DcodeTable read = readDcodeFile(first);
    const std::string written = dcodeFileText(read);
    TextItemReader again = textItemsFrom(written, "D_code.04");
    const DcodeTable reread = readDcodeFile(again);
    std::string expected;
    for (int n = 1; n <= kHighestDcode; ++n) {
        EXPECT_EQ(reread[n], read[n]) << n;
        const std::size_t entry = static_cast<std::size_t>(n) % entries.size();
        expected += entries[entry].second + (n % 10 == 0 || n == kHighestDcode ? "\r\n" : ",");
    }
    EXPECT_EQ(written, expected);

    // The earlier file is the one kpx finds until kxd commits the new one.
    TempFolder folder;
    const std::string path = folder.write("D_code.04", text);
    ReplacementFile file = writeDcodeFile(path, read);
    EXPECT_EQ(folder.read("D_code.04"), text);
    commitReplacement(file);
    EXPECT_EQ(folder.read("D_code.04"), expected);
}

}  // namespace
