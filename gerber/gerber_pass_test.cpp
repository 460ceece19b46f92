#include "gerber/gerber_pass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/error_report.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(GerberPassTest, EndTestOfEachKindOfPass) {
    struct Case {
        PassEnd end;
        float m;
        std::string text;
        bool ends;
    };
    const std::vector<Case> cases = {
        {PassEnd::kStopCode, 0, "M00*", true},
        {PassEnd::kStopCode, 1, "M01*", true},
        {PassEnd::kStopCode, 2, "\r\nM02*", true},
        {PassEnd::kStopCode, 3, "M03*", false},
        {PassEnd::kStopCode, 20, "M20*", false},
        {PassEnd::kStopCode, kAbsentWM, "X100Y200D01*", false},
        {PassEnd::kStopCode, kAbsentWM, "end", true},
        {PassEnd::kStopCode, kAbsentWM, "end*", false},  // a block, not the end mark
        {PassEnd::kEndMark, 0, "M00*", false},
        {PassEnd::kEndMark, 1, "M01*", false},
        {PassEnd::kEndMark, 2, "M02*", false},
        {PassEnd::kEndMark, kAbsentWM, "end", true},
    };
    for (const Case& c : cases) {
        std::string bytes = c.text;
        const BlockText text{bytes.data(), bytes.size()};
        EXPECT_EQ(endsPass(c.end, c.m, text), c.ends)
            << c.text << " m " << c.m << (c.end == PassEnd::kStopCode ? " stop code" : " end mark");
    }
}

TEST(GerberPassTest, ProgressIsTheShareOfRecordsRead) {
    struct Case {
        std::int64_t readerRecord;
        std::int64_t fileLength;
        double progress;
    };
    const std::vector<Case> cases = {
        {1, 0, 0},
        {2, 0, 102400},  // an empty file, once its one record of zeros is read
        {1, 1024, 0},
        {2, 1024, 99},  // floor(102400 / 1025)
        {3, 1024, 199},
        {2, 100, 1013},       // floor(102400 / 101)
        {1025, 1048576, 99},  // a MiB read whole: floor(104857600 / 1048577)
        {513, 1048576, 49},   // half of it
        {1048577, 1073741824, 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passProgress(c.readerRecord, c.fileLength), c.progress)
            << "record " << c.readerRecord << " of a file of " << c.fileLength;
    }
}

class GerberPassFileTest : public testing::Test {
  protected:
    RecordFile fileWith(const std::string& bytes) {
        return openRecordFile(folder_.write("layer" + std::to_string(++files_) + ".gbr", bytes),
                              "writing the test layer");
    }

  private:
    TempFolder folder_;
    int files_ = 0;
};

TEST_F(GerberPassFileTest, ProgressFollowsTheReader) {
    RecordFile file = fileWith(std::string(1023, '1') + "*");  // 1024 bytes
    GerberReader reader;
    restartReader(reader, file);
    EXPECT_EQ(passProgress(reader), 0);
    nextBlock(reader);
    EXPECT_EQ(passProgress(reader), 99);  // 102400 / 1025
    EXPECT_EQ(nextBlock(reader).view(), "end");
    EXPECT_EQ(passProgress(reader), 199);  // 204800 / 1025

    RecordFile empty = fileWith("");
    restartReader(reader, empty);
    EXPECT_EQ(nextBlock(reader).view(), "end");
    EXPECT_EQ(passProgress(reader), 102400);
    EXPECT_EQ(passProgress(GerberReader{}), 0);
}

// What a pass met: each block with the record the reader stood at before it was taken.
struct Met {
    std::string text;
    float d;
    float m;
    std::int64_t recordBefore;
    bool operator==(const Met&) const = default;
};

template <typename Parsed>
std::vector<Met> passOver(RecordFile& file, PassEnd end, int stopBefore = -1) {
    GerberReader reader;
    // A reader left part way through another pass starts again from the first record.
    restartReader(reader, file);
    nextBlock(reader);
    std::vector<Met> met;
    std::int64_t recordBefore = 0;
    int blocks = 0;
    runGerberPass<Parsed>(
        reader, file, "testing the pass", end,
        [&](GerberReader& at) {
            recordBefore = at.readerRecord;
            return blocks++ != stopBefore;
        },
        [&](const BlockText& text, const Parsed& parsed) {
            met.push_back({std::string(text.view()), parsed.d, parsed.m, recordBefore});
        });
    return met;
}

std::string layerWithStopCode() {
    // The pad block ends in the second record; M02 is followed by blocks a pass that takes
    // the file whole still reads.
    return "G54D10*\r\n" + std::string(1020, '\n') + "X5Y6D03*\r\nM02*\r\nD11*";
}

TEST_F(GerberPassFileTest, APassEndsWhereItsEndTestSays) {
    RecordFile file = fileWith(layerWithStopCode());
    const std::string pad = "\r\n" + std::string(1020, '\n') + "X5Y6S03*";  // the D is an S now
    const std::vector<Met> toStopCode = {
        {"G54S10*", 10, kAbsentWM, 1},
        {pad, 3, kAbsentWM, 2},
        {"\r\nM02*", kAbsentCode, 2, 3},
    };
    EXPECT_EQ(passOver<ParsedBlock>(file, PassEnd::kStopCode), toStopCode);
    EXPECT_EQ(passOver<BlockCodes>(file, PassEnd::kStopCode), toStopCode);

    std::vector<Met> toEndMark = toStopCode;
    toEndMark.push_back({"\r\nS11*", 11, kAbsentWM, 3});
    toEndMark.push_back({"end", kAbsentCode, kAbsentWM, 3});
    EXPECT_EQ(passOver<ParsedBlock>(file, PassEnd::kEndMark), toEndMark);
    EXPECT_EQ(passOver<BlockCodes>(file, PassEnd::kEndMark), toEndMark);
}

TEST_F(GerberPassFileTest, TheStepBeforeABlockCanEndThePassThere) {
    RecordFile file = fileWith(layerWithStopCode());
    EXPECT_EQ(passOver<ParsedBlock>(file, PassEnd::kEndMark, 0), std::vector<Met>{});
    const std::vector<Met> two = passOver<ParsedBlock>(file, PassEnd::kEndMark, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].d, 3);
}

TEST_F(GerberPassFileTest, ANumberTooLargeStopsTheProgramNamingTheFileAndStep) {
    for (const char* tooLarge : {"X1E39Y0D01*", "D01X1D39*", "Y-5E40*"}) {
        RecordFile file = fileWith("D10*\r\n" + std::string(tooLarge) + "\r\nD11*M02*");
        for (const PassEnd end : {PassEnd::kStopCode, PassEnd::kEndMark}) {
            for (const bool codesOnly : {false, true}) {
                try {
                    codesOnly ? passOver<BlockCodes>(file, end) : passOver<ParsedBlock>(file, end);
                    ADD_FAILURE() << tooLarge << " gave no error";
                } catch (const FatalError& error) {
                    EXPECT_EQ(error.code, ErrorCode::kNumberTooLarge) << tooLarge;
                    EXPECT_EQ(error.subject, file.name);
                    EXPECT_EQ(error.step, "testing the pass");
                }
            }
        }
    }
}

// A parameter block that reads as a stop code ("%MOIN*%" is M00) shows an extended
// Gerber file: the pass that reads a file first stops the program, naming the file and
// the block, while the passes after it, and any other parameter block, read as ever.
TEST_F(GerberPassFileTest, AStopCodeInAParameterBlockIsExtendedGerber) {
    const struct {
        std::string bytes;
        std::string block;  // "": no report
    } cases[] = {
        {"G04 x*\n%MOIN*%\nD10*X1Y1D03*M02*", "%MOIN*"},
        {"%FSLAX24Y24*%\n%MOMM*%\nM02*", "%MOMM*"},
        {" \r\n\t%M02*", "%M02*"},
        {"%ADD10C,0.010*%\nD10*X1Y1D03*M02*", ""},  // no stop code: read as ever
        {"G04 %M00 in a comment*M02*", ""},         // the block does not open with %
        {"M02*%MOIN*%", ""},                        // the plain stop comes first
    };
    for (const auto& c : cases) {
        for (const bool codesOnly : {false, true}) {
            RecordFile file = fileWith(c.bytes);
            try {
                codesOnly ? passOver<BlockCodes>(file, PassEnd::kStopCodeOfPlainGerber)
                          : passOver<ParsedBlock>(file, PassEnd::kStopCodeOfPlainGerber);
                EXPECT_EQ(c.block, "") << c.bytes;
            } catch (const FatalError& error) {
                EXPECT_EQ(error.code, ErrorCode::kExtendedGerber) << c.bytes;
                EXPECT_EQ(errorReportLine("kpx", error),
                          "kpx: error 14: extended Gerber in \"" + file.name + "\": the block \"" +
                              c.block +
                              "\" is a parameter of extended Gerber (RS-274X), not plain RS-274; "
                              "convert the file with kxd first: kxd " +
                              file.name + " (testing the pass)")
                    << c.bytes;
            }
            // The plot pass, which comes after the pre-scan, ends there as it always did.
            EXPECT_NO_THROW(passOver<ParsedBlock>(file, PassEnd::kStopCode));
        }
    }
}

// A file that shrinks, grows, is rewritten or is replaced while a pass reads it stops
// the program at the end of that pass, naming it: what the pass made of it is part of
// one file and part of another.
TEST_F(GerberPassFileTest, AFileThatChangesUnderAPassStopsTheProgram) {
    const std::string layer = "G54D10*X1Y1D02*" + std::string(5000, '\n') + "X2Y2D01*M02*";
    const struct {
        const char* what;
        std::function<void(const std::string& path)> change;
    } cases[] = {
        {"shrinks", [](const std::string& path) { std::filesystem::resize_file(path, 100); }},
        {"grows",
         [](const std::string& path) { std::ofstream(path, std::ios::app) << "X3Y3D01*"; }},
        {"rewritten in place",
         [&](const std::string& path) {
             std::fstream(path, std::ios::in | std::ios::out) << "G54D11*";
             const auto later = std::filesystem::last_write_time(path) + std::chrono::seconds(1);
             std::filesystem::last_write_time(path, later);
         }},
        {"replaced",
         [&](const std::string& path) {
             std::ofstream(path + ".new") << layer;
             std::filesystem::rename(path + ".new", path);
         }},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
    };
    for (const auto& c : cases) {
        RecordFile file = fileWith(layer);
        GerberReader reader;
        int blocks = 0;
        try {
            runGerberPass<ParsedBlock>(
                reader, file, "plotting", PassEnd::kStopCode, [](GerberReader&) { return true; },
                [&](const BlockText&, const ParsedBlock&) {
                    if (++blocks == 2) c.change(file.name);
                });
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FatalError& error) {
            EXPECT_EQ(errorReportLine("kpx", error),
                      "kpx: error 13: changed while it was read: \"" + file.name + "\" (plotting)")
                << c.what;
        }
    }
    RecordFile file = fileWith(layer);
    EXPECT_FALSE(changedSinceOpened(file));
    EXPECT_FALSE(changedSinceOpened(recordFileFrom(layer, "in memory")));
}

}  // namespace
