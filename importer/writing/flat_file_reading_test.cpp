// The flat file read back by the programs' own word parser, block by block, as kpx's
// pre-scan and plot and ktx's passes read it: every word must come out as kxd meant it.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "gerber/gerber_reader.h"
#include "gerber/parsed_block.h"
#include "gerber/word_parser.h"
#include "platform/record_file.h"
#include "tests/support/conversion_fixture.h"

namespace {

// The words of a block as kxd wrote them: each letter and the whole number after it.
std::map<char, long> writtenWords(const std::string& block) {
    std::map<char, long> words;
    for (std::size_t at = 0; at < block.size();) {
        const char letter = block[at++];
        if (!std::isupper(static_cast<unsigned char>(letter))) continue;
        std::size_t end = at;
        if (end < block.size() && block[end] == '-') ++end;
        while (end < block.size() && std::isdigit(static_cast<unsigned char>(block[end])))
            ++end;
        words[letter] = std::stol(block.substr(at, end - at));
        at = end;
    }
    return words;
}

float expected(const std::map<char, long>& words, char letter, float absent) {
    const auto found = words.find(letter);
    return found == words.end() ? absent : static_cast<float>(found->second);
}

// A board that uses all 90 D-codes, the corners of the flat file's reach, arcs with
// offsets of either sign and a header from a name full of letters.
std::string busyBoard() {
    std::string gerber = "%FSLAX24Y24*%%MOIN*%\n";
    for (int n = 0; n < 90; ++n) {
        gerber += "%ADD" + std::to_string(10 + n) + "C,0." + std::to_string(1000 + n) + "*%\n";
    }
    for (int n = 0; n < 90; ++n) {
        gerber += "D" + std::to_string(10 + n) + "*X" + std::to_string(n * 1000) + "Y" +
                  std::to_string(-n * 1000) + "D03*\n";
    }
    gerber += "D10*X-99999Y-99999D03*X999999Y999999D03*X-99999Y999999D02*X999999Y-99999D01*\n";
    gerber += "G75*X10000Y0D02*G02X-10000Y0I-10000J0D01*G03X0Y-10000I10000J0D01*\n";
    gerber += "G02X0Y-10000I0J5000D01*M02*\n";
    return gerber;
}

TEST(FlatFileReadingTest, TheWordParserReadsEveryBlockAsWritten) {
    ConversionSettings settings;
    settings.sourceName = "Mixed DMXYIJW board.gbr";
    const Converted converted = convertText(busyBoard(), settings);
    ASSERT_EQ(converted.error, "");
    const std::string flat = converted.header + converted.flat;

    RecordFile file = recordFileFrom(flat, "t.274");
    GerberReader reader;
    restartReader(reader, file);
    int blocks = 0;
    int comments = 0;
    std::vector<float> dcodes;
    std::size_t at = 0;
    for (;;) {
        const BlockText text = nextBlock(reader);
        if (isEndMark(text)) break;
        std::string block(text.data, text.size);
        const std::size_t star = flat.find('*', at);
        ASSERT_EQ(block, flat.substr(at, star + 1 - at));
        at = star + 1;
        const std::string written = block;
        ParsedBlock parsed;
        ASSERT_TRUE(parseBlock(block, parsed));
        ++blocks;
        const bool last = flat.compare(at, std::string::npos, "\n") == 0;
        if (written.find("G04") != std::string::npos) {
            // A comment: no aperture either program would list, no flash, no end.
            ++comments;
            EXPECT_EQ(parsed.g, 4);
            EXPECT_FALSE(parsed.d == 3 || (parsed.d >= 10 && parsed.d <= kHighestDcode)) << written;
            EXPECT_EQ(parsed.m, kAbsentWM) << written;
            continue;
        }
        const std::map<char, long> words = writtenWords(written);
        EXPECT_EQ(parsed.x, expected(words, 'X', kAbsentCoord)) << written;
        EXPECT_EQ(parsed.y, expected(words, 'Y', kAbsentCoord)) << written;
        EXPECT_EQ(parsed.i, expected(words, 'I', kAbsentCoord)) << written;
        EXPECT_EQ(parsed.j, expected(words, 'J', kAbsentCoord)) << written;
        EXPECT_EQ(parsed.d, expected(words, 'D', kAbsentCode)) << written;
        EXPECT_EQ(parsed.g, expected(words, 'G', kAbsentCode)) << written;
        EXPECT_EQ(parsed.m, last ? 2 : kAbsentWM) << written;
        // Every block that moves says both X and Y.
        EXPECT_EQ(words.count('X'), words.count('Y')) << written;
        if (parsed.d >= 10 && parsed.d <= kHighestDcode) dcodes.push_back(parsed.d);
        // ktx's aperture search reads the D and M words alone: the same.
        std::string again = written + std::string(kBlockWindow, '*');
        float d = 0, m = 0;
        ASSERT_TRUE(parseCodes(BlockText{again.data(), written.size()}, d, m));
        EXPECT_EQ(d, parsed.d);
        EXPECT_EQ(m, parsed.m);
    }
    EXPECT_EQ(comments, 3);
    EXPECT_EQ(at + 1, flat.size());  // nothing after M02 but its line end
    ASSERT_EQ(dcodes.size(), 91u);   // 90 in order, then D10 again
    for (int n = 0; n < 90; ++n)
        EXPECT_EQ(dcodes[static_cast<std::size_t>(n)], 10 + n);
    EXPECT_GT(blocks, 190);
}

}  // namespace
