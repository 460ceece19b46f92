/*
 * Holds the two sources of records, a file on disk and bytes in memory, to the same results by
 * running the reading tests over both and comparing with the string they were made from. The
 * contents end partway through a record, so the zero fill is tested together with the data. The
 * last two tests cover moving a record file and the reports of failed opens.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error_report.h"
#include "tests/support/temp_folder.h"

namespace {

// The same bytes as a file on disk and in memory: both must read alike.
enum class Form { kFile, kMemory };
constexpr Form kForms[] = {Form::kFile, Form::kMemory};

const char* formName(Form form) {
    return form == Form::kFile ? "file" : "memory";
}

// The folder has to outlive the record file's use by name; the memory form leaves it untouched.
RecordFile recordsOf(Form form, const TempFolder& folder, const std::string& contents) {
    if (form == Form::kMemory) return recordFileFrom(contents, "board.gbr");
    return openRecordFile(folder.write("board.gbr", contents), "loading");
}

std::string record(RecordFile& file, std::int64_t number) {
    // Filled with a mark that is neither a zero nor left by a correct read, so a byte readRecord
    // fails to write shows.
    std::string bytes(kRecordSize, '?');
    readRecord(file, number, bytes.data());
    return bytes;
}

TEST(RecordFileTest, RecordsAreZeroFilledPastTheEnd) {
    const TempFolder folder;
    std::string contents;
    // More than the 64 records of one read-ahead. As 1024 is not a multiple of 251, each record
    // starts 20 further on in the pattern than the one before, and a record from the wrong offset
    // differs.
    for (int n = 0; n < 70 * kRecordSize + 10; ++n)
        contents += static_cast<char>(n % 251);
    for (const Form form : kForms) {
        RecordFile file = recordsOf(form, folder, contents);
        EXPECT_EQ(file.length, 70 * kRecordSize + 10) << formName(form);

        // In order, back again, and across the read-ahead's edge.
        for (const std::int64_t number : {1, 2, 64, 65, 66, 3, 70}) {
            // Record 1 fills the buffer with records 1 to 64, 65 refills it from there, 3 lies
            // before it and refills with 3 to 66, and 70 lies behind that and refills once more.
            EXPECT_EQ(record(file, number),
                      contents.substr((number - 1) * kRecordSize, kRecordSize))
                << number << " " << formName(form);
        }
        // The last 10 bytes and 1014 zeros make up the 1024.
        EXPECT_EQ(record(file, 71), contents.substr(70 * kRecordSize) + std::string(1014, '\0'))
            << formName(form);
        EXPECT_EQ(record(file, 72), std::string(kRecordSize, '\0')) << formName(form);
        // Numbers start at 1; a lower one gives zeros, not an error.
        EXPECT_EQ(record(file, 0), std::string(kRecordSize, '\0')) << formName(form);
        // Record 71 starts at 71680, below the length of 71690; record 72 starts at 72704.
        EXPECT_FALSE(recordPastEnd(file, 71)) << formName(form);
        EXPECT_TRUE(recordPastEnd(file, 72)) << formName(form);
    }
}

TEST(RecordFileTest, RecordsReadInBulkAreTheSameRecords) {
    const TempFolder folder;
    std::string contents;
    // The values run from 1 to 253, so a zero in a result can only come from the fill.
    for (int n = 0; n < 3 * kRecordSize + 100; ++n)
        contents += static_cast<char>(n % 253 + 1);
    for (const Form form : kForms) {
        RecordFile file = recordsOf(form, folder, contents);
        struct Case {
            std::int64_t first;
            std::int64_t count;
        };
        // From the start, across the end of the file, wholly past it, and before record 1.
        for (const Case c : {Case{1, 2}, Case{2, 3}, Case{5, 2}, Case{0, 1}}) {
            std::string bulk(static_cast<std::size_t>(c.count * kRecordSize), '?');
            readRecords(file, c.first, c.count, bulk.data());
            std::string oneByOne;
            // These reads fill the read-ahead between the bulk reads, which must not be affected
            // by it.
            for (std::int64_t n = c.first; n < c.first + c.count; ++n)
                oneByOne += record(file, n);
            EXPECT_EQ(bulk, oneByOne) << c.first << " " << c.count << " " << formName(form);
        }
        std::string tail(2 * kRecordSize, '?');
        readRecords(file, 4, 2, tail.data());
        // Compared with the contents themselves, since a mistake common to both readers would pass
        // the comparison above. Record 4 has 100 bytes, and the other 1948 are zeros.
        EXPECT_EQ(tail, contents.substr(3 * kRecordSize) + std::string(2 * kRecordSize - 100, '\0'))
            << formName(form);
    }
}

TEST(RecordFileTest, AnEmptyFileReadsAsZeros) {
    const TempFolder folder;
    for (const Form form : kForms) {
        RecordFile file = recordsOf(form, folder, "");
        EXPECT_EQ(file.length, 0) << formName(form);
        EXPECT_EQ(record(file, 1), std::string(kRecordSize, '\0')) << formName(form);
        EXPECT_TRUE(recordPastEnd(file, 1)) << formName(form);
    }
    // Nothing is opened here: the descriptor is -1 and there are no bytes in memory.
    RecordFile missing = emptyRecordFile("none.gbr");
    EXPECT_EQ(record(missing, 1), std::string(kRecordSize, '\0'));
}

TEST(RecordFileTest, BytesInMemoryGoWithTheRecordFile) {
    RecordFile moved;
    {
        RecordFile file = recordFileFrom("G01*X1D01*", "held.gbr");
        // The source is destroyed at the end of this block, so the reads below succeed only if
        // `moved` owns the bytes.
        moved = std::move(file);
    }
    EXPECT_EQ(moved.name, "held.gbr");
    EXPECT_EQ(moved.length, 10);
    EXPECT_EQ(record(moved, 1), "G01*X1D01*" + std::string(kRecordSize - 10, '\0'));
}

TEST(RecordFileTest, OpenFailuresNameTheFile) {
    const TempFolder folder;
    struct Case {
        std::string name;
        std::string reason;
    };
    // The two names fail at different steps: the missing file in open itself, the folder only at
    // the check for a regular file.
    for (const Case& c : {Case{folder.file("none.gbr"), "No such file or directory"},
                          Case{folder.path, "Is a directory"}}) {
        try {
            openRecordFile(c.name, "loading the Gerber file");
            // Without this an open that succeeded would let the test pass unnoticed.
            ADD_FAILURE() << c.name;
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, ErrorCode::kCannotOpen);
            EXPECT_EQ(error.subject, c.name);
            EXPECT_EQ(error.reason, c.reason);
            EXPECT_EQ(error.step, "loading the Gerber file");
        }
    }
}

}  // namespace
