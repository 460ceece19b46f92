#include "gerber/gerber_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const BlockText& text, std::ostream* out) {
    *out << testing::PrintToString(std::string(text.view()));
}

namespace {

// Each test reads its Gerber files from bytes in memory, as the reader reads a file.
class GerberFileTest : public testing::Test {
  protected:
    RecordFile fileWith(const std::string& bytes) {
        return recordFileFrom(bytes, "layer" + std::to_string(++files_) + ".gbr");
    }

  private:
    int files_ = 0;
};

// What one call to nextBlock hands out, and readerRecord after it.
struct Step {
    std::string block;
    std::int64_t record;
};

struct PassCase {
    const char* name;
    std::string file;
    std::vector<Step> steps;  // the last one is the end mark
};

void PrintTo(const PassCase& c, std::ostream* out) {
    *out << c.name;
}

std::string repeated(char c, std::size_t count) {
    return std::string(count, c);
}

std::string allByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

std::vector<PassCase> passCases() {
    const std::string fullRecord1 = repeated('1', 1023) + "*";
    const std::string fullRecord2 = repeated('2', 1023) + "*";
    // Starts right after a "*" that ends record 1 and runs well into record 3.
    const std::string longBlock = "X" + repeated('5', 1498) + "*";
    // A "*" at byte 100 of record 1, the next one at byte 50 of record 3.
    const std::string shortHead = repeated('G', 99) + "*";
    const std::string threeRecordBlock = repeated('7', 924 + 1024 + 49) + "*";
    // Byte 42 is "*": the first block ends there, then one block per 256 bytes.
    const std::string bytes = allByteValues();
    const std::string firstBinary = bytes.substr(0, 43);
    const std::string binary = bytes.substr(43) + bytes.substr(0, 43);

    return {
        {"TwoBlocks", "G01*X100Y200D01*", {{"G01*", 2}, {"X100Y200D01*", 2}, {"end", 3}}},
        {"CrLfAfterEveryBlock",
         "G01*\r\nX100Y200D01*\r\nM02*\r\n",
         {{"G01*", 2}, {"\r\nX100Y200D01*", 2}, {"\r\nM02*", 2}, {"end", 3}}},
        {"StarsAtRecordEnds",
         fullRecord1 + fullRecord2,
         {{fullRecord1, 2}, {fullRecord2, 3}, {"end", 4}}},
        {"LongBlockAfterRecordEnd",
         fullRecord1 + longBlock + "M02*",
         {{fullRecord1, 2}, {longBlock, 4}, {"M02*", 4}, {"end", 5}}},
        // The "*" lies within the first 32 bytes of the block but in the next record,
        // which must be read before the block is handed out.
        {"StarJustInsideTheNextRecord",
         repeated('G', 1019) + "*" + "X1234*",
         {{repeated('G', 1019) + "*", 2}, {"X1234*", 3}, {"end", 4}}},
        {"BlockOverThreeRecords",
         shortHead + threeRecordBlock,
         {{shortHead, 2}, {threeRecordBlock, 4}, {"end", 5}}},
        {"EmptyFile", "", {{"end", 2}}},
        {"TenBytesWithoutStar", "X100Y200D0", {{"end", 2}}},
        {"NoStarInThreeRecords", repeated('X', 3000), {{"end", 4}}},
        {"OnlyZeroBytes", repeated('\0', 2000), {{"end", 3}}},
        {"UnterminatedLastBlock", "G01*X100Y2", {{"G01*", 2}, {"end", 3}}},
        {"AllByteValues",
         bytes + bytes + bytes + bytes,
         {{firstBinary, 2}, {binary, 2}, {binary, 2}, {binary, 2}, {"end", 3}}},
    };
}

class ReaderPassTest : public GerberFileTest, public testing::WithParamInterface<PassCase> {};

TEST_P(ReaderPassTest, HandsOutBlocksThenEnd) {
    RecordFile file = fileWith(GetParam().file);
    GerberReader reader;
    restartReader(reader, file);
    EXPECT_EQ(reader.readerRecord, 1);
    int call = 0;
    for (const Step& step : GetParam().steps) {
        ++call;
        EXPECT_EQ(nextBlock(reader).view(), step.block) << "call " << call;
        EXPECT_EQ(reader.readerRecord, step.record) << "call " << call;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderPassTest, testing::ValuesIn(passCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using GerberReaderTest = GerberFileTest;

TEST_F(GerberReaderTest, RestartBeginsAtTheFirstByte) {
    RecordFile layer = fileWith("G01*\r\nX100Y200D01*\r\nM02*\r\n");
    RecordFile other = fileWith("G54D12*X5D03*");
    GerberReader reader;

    restartReader(reader, layer);
    EXPECT_EQ(nextBlock(reader).view(), "G01*");
    restartReader(reader, layer);  // mid-pass, with text left in the carry
    EXPECT_EQ(reader.readerRecord, 1);
    EXPECT_EQ(nextBlock(reader).view(), "G01*");
    EXPECT_EQ(nextBlock(reader).view(), "\r\nX100Y200D01*");
    EXPECT_EQ(nextBlock(reader).view(), "\r\nM02*");
    EXPECT_EQ(nextBlock(reader).view(), "end");

    restartReader(reader, layer);  // a second pass over the same file
    EXPECT_EQ(nextBlock(reader).view(), "G01*");
    EXPECT_EQ(reader.readerRecord, 2);

    restartReader(reader, other);  // the next file of the job
    EXPECT_EQ(nextBlock(reader).view(), "G54D12*");
    EXPECT_EQ(nextBlock(reader).view(), "X5D03*");
}

TEST_F(GerberReaderTest, StaysUsableAfterEnd) {
    RecordFile file = fileWith("X100Y200D0");
    GerberReader reader;
    restartReader(reader, file);
    EXPECT_EQ(nextBlock(reader).view(), "end");
    // The unfinished text stays in the carry, zero bytes of the record included.
    EXPECT_EQ(
        std::string(reader.carry.data() + reader.carryStart, reader.carryRead - reader.carryStart),
        "X100Y200D0" + repeated('\0', kRecordSize - 10));
    EXPECT_EQ(nextBlock(reader).view(), "end");
    EXPECT_EQ(reader.readerRecord, 3);
}

// A pass may look over what is read and pass whole blocks by; the next block handed
// out is the one after them, and no record is read for it.
TEST_F(GerberReaderTest, SkipsWholeBlocksOfWhatIsRead) {
    const std::string second = repeated('2', kRecordSize - 12) + "*";  // ends in record 1
    RecordFile file = fileWith("G01*X1D01*" + second + "Y9D02*D10*");
    GerberReader reader;
    restartReader(reader, file);
    EXPECT_EQ(textAhead(reader).size, 0u);
    skipBlocks(reader, 100);  // nothing read yet: nothing to pass
    EXPECT_EQ(nextBlock(reader).view(), "G01*");
    EXPECT_EQ(textAhead(reader).view(), "X1D01*" + second + "Y");

    skipBlocks(reader, 3);  // within a block: it stays
    EXPECT_EQ(textAhead(reader).view().substr(0, 6), "X1D01*");
    skipBlocks(reader, 8);  // past the end of the first block only
    EXPECT_EQ(textAhead(reader).view(), second + "Y");
    skipBlocks(reader, 5000);  // as far as what is read, never further
    EXPECT_EQ(textAhead(reader).view(), "Y");
    EXPECT_EQ(reader.readerRecord, 2);
    EXPECT_EQ(nextBlock(reader).view(), "Y9D02*");
    EXPECT_EQ(reader.readerRecord, 3);
    skipBlocks(reader, 0);
    EXPECT_EQ(nextBlock(reader).view(), "D10*");
    EXPECT_EQ(nextBlock(reader).view(), "end");
}

TEST_F(GerberReaderTest, CarryStaysWithinTwoRecordsOnOrdinaryFiles) {
    std::string text;
    int blocks = 0;
    for (int n = 0; n < 4000; ++n, ++blocks) {
        text += "X" + std::to_string(10000 + n) + "Y" + std::to_string(50000 - n) + "D01*\r\n";
    }
    RecordFile file = fileWith(text);
    GerberReader reader;
    restartReader(reader, file);
    int handedOut = 0;
    std::size_t textAt = 0;
    while (true) {
        const BlockText block = nextBlock(reader);
        if (isEndMark(block)) break;
        ASSERT_EQ(block.view(), text.substr(textAt, block.size));
        textAt += block.size;
        ++handedOut;
        ASSERT_LE(reader.carryRead - reader.carryStart, 2u * kRecordSize);
        ASSERT_LE(reader.carry.capacity(), kKeptCarry);
        // The next fetch lands on a cache line's start, where the system copies fastest.
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(reader.carry.data() + reader.carryFilled) % 64,
                  0u);
    }
    EXPECT_EQ(handedOut, blocks);
}

TEST_F(GerberReaderTest, FindsTheStarAtEveryDistance) {
    // Blocks of every length from 1 to 70, three times over, so that the "*" turns up at
    // every distance from the block's start and from a record's end.
    std::vector<std::string> blocks;
    std::string text;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t length = 1; length <= 70; ++length) {
            blocks.push_back(repeated(static_cast<char>('A' + length % 26), length - 1) + "*");
            text += blocks.back();
        }
    }
    text += "X1";  // an unfinished block is never handed out
    RecordFile file = fileWith(text);
    GerberReader reader;
    restartReader(reader, file);
    for (std::size_t n = 0; n < blocks.size(); ++n)
        ASSERT_EQ(nextBlock(reader).view(), blocks[n]) << "block " << n;
    EXPECT_EQ(nextBlock(reader).view(), "end");
}

TEST_F(GerberReaderTest, HandsOutAHugeBlockWholeAndGivesTheMemoryBack) {
    const std::string huge = "X" + repeated('9', 5 * 1024 * 1024) + "*";
    std::string text = "G01*" + huge;
    for (int n = 0; n < 300; ++n)
        text += "\r\nX1Y2D01*";
    text += "\r\nM02*";
    RecordFile file = fileWith(text);
    GerberReader reader;
    restartReader(reader, file);

    EXPECT_EQ(nextBlock(reader).view(), "G01*");
    const BlockText block = nextBlock(reader);
    ASSERT_EQ(block.size, huge.size());
    EXPECT_EQ(block.view(), huge);
    for (int n = 0; n < 300; ++n)
        ASSERT_EQ(nextBlock(reader).view(), "\r\nX1Y2D01*") << n;
    EXPECT_EQ(nextBlock(reader).view(), "\r\nM02*");
    EXPECT_EQ(nextBlock(reader).view(), "end");
    const auto records = static_cast<std::int64_t>((text.size() + kRecordSize - 1) / kRecordSize);
    EXPECT_EQ(reader.readerRecord, records + 2);
    EXPECT_LE(reader.carry.capacity(), kKeptCarry);
}

}  // namespace

// A file without a further "*" is looked through to its end without being kept: noise
// or zero bytes picked by mistake never sit in memory whole.
TEST_F(GerberReaderTest, AFileWithoutAStarIsNotHeldWhole) {
    for (const std::string& tail :
         {std::string(8 * 1024 * 1024, '\0'), repeated('7', 8 * 1024 * 1024)}) {
        RecordFile file = fileWith("G01*" + tail);
        GerberReader reader;
        restartReader(reader, file);
        EXPECT_EQ(nextBlock(reader).view(), "G01*");
        EXPECT_EQ(nextBlock(reader).view(), "end");
        const auto records =
            static_cast<std::int64_t>((4 + tail.size() + kRecordSize - 1) / kRecordSize);
        EXPECT_EQ(reader.readerRecord, records + 1);
        EXPECT_LE(reader.carry.capacity(), kKeptCarry);
    }
}
