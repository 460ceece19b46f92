#include "gerber/gerber_reader.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A carry or block buffer that once held a very long block gives its memory back when
// it next holds little, so one huge block does not keep the plot's memory high.
constexpr std::size_t kKeptCapacity = 64 * kRecordSize;

void giveBackMemory(std::string& text) {
    if (text.size() * 4 < text.capacity()) text.shrink_to_fit();
}

void releaseIfOversized(std::string& text) {
    if (text.capacity() > kKeptCapacity) [[unlikely]]
        giveBackMemory(text);
}

// Moves the carry's live text to the front of its buffer, so that appending a record
// reuses the memory of the blocks already handed out instead of growing.
void compactCarry(GerberReader& reader) {
    std::string& carry = reader.readerCarry;
    if (reader.carryStart == 0) return;
    const std::size_t live = carry.size() - reader.carryStart;
    if (live > 0) std::memmove(carry.data(), carry.data() + reader.carryStart, live);
    carry.resize(live);
    reader.carryStart = 0;
    releaseIfOversized(carry);
}

// Appends record readerRecord to the carry and moves on to the next record. The record
// goes through a buffer of its own, so that the carry is not first filled with zeros.
void appendRecord(GerberReader& reader) {
    compactCarry(reader);
    char record[kRecordSize];
    readRecord(*reader.file, reader.readerRecord, record);
    reader.readerCarry.append(record, kRecordSize);
    ++reader.readerRecord;
}

// The carry holds no "*": reads records until one turns up, or until the file has no
// bytes left beyond the record just read (past that only zero bytes can come, so no
// "*" either). A block longer than a record must not end the pass early.
const char* readUntilStar(GerberReader& reader) {
    const std::string& carry = reader.readerCarry;
    // The ordinary case: the next "*" lies in the next record.
    std::size_t searched = carry.size() - reader.carryStart;
    appendRecord(reader);
    const char* star = static_cast<const char*>(
        std::memchr(carry.data() + searched, '*', carry.size() - searched));
    if (star != nullptr || recordPastEnd(*reader.file, reader.readerRecord)) return star;

    // A long block: look ahead record by record without keeping what is read, so a
    // file without a further "*" (noise, a file of zero bytes) is never held whole.
    // Only when a "*" turns up are the records up to it taken into the carry.
    const std::int64_t firstAhead = reader.readerRecord;
    char record[kRecordSize];
    for (;;) {
        readRecord(*reader.file, reader.readerRecord, record);
        ++reader.readerRecord;
        if (std::memchr(record, '*', kRecordSize) != nullptr) break;
        if (recordPastEnd(*reader.file, reader.readerRecord)) return nullptr;
    }
    const std::int64_t last = reader.readerRecord;
    searched = carry.size() - reader.carryStart;
    for (reader.readerRecord = firstAhead; reader.readerRecord < last;)
        appendRecord(reader);
    return static_cast<const char*>(
        std::memchr(carry.data() + searched, '*', carry.size() - searched));
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The first "*" from `at` on, before `end`, or nullptr. Blocks are short, and eight
// bytes at a time finds most of them in two or three steps, where a call to memchr
// costs more than the search itself.
const char* findStar(const char* at, const char* const end) {
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        const std::uint64_t x = word ^ (kOnes * '*');  // a "*" becomes a zero byte
        // The high bit of each zero byte; bits above the first zero byte may be wrong,
        // the lowest set bit never is.
        const std::uint64_t zeros = (x - kOnes) & ~x & kHighBits;
        if (zeros != 0) return at + (std::countr_zero(zeros) >> 3);
    }
    return static_cast<const char*>(std::memchr(at, '*', static_cast<std::size_t>(end - at)));
}

}  // namespace

void restartReader(GerberReader& reader, RecordFile& file) {
    reader.file = &file;
    reader.readerCarry.clear();
    reader.carryStart = 0;
    reader.readerRecord = 1;
    releaseIfOversized(reader.readerCarry);
    reader.block.clear();
    releaseIfOversized(reader.block);
}

std::string& nextBlock(GerberReader& reader) {
    const std::string& carry = reader.readerCarry;
    const char* star = findStar(carry.data() + reader.carryStart, carry.data() + carry.size());
    if (star == nullptr) [[unlikely]] {
        star = readUntilStar(reader);
        if (star == nullptr) {
            reader.block = kEndMark;
            return reader.block;
        }
    }
    const std::size_t end = static_cast<std::size_t>(star - carry.data()) + 1;
    reader.block.assign(carry.data() + reader.carryStart, end - reader.carryStart);
    reader.carryStart = end;
    releaseIfOversized(reader.block);
    return reader.block;
}

double readerProgress(const GerberReader& reader) {
    const std::int64_t length = reader.file != nullptr ? reader.file->length : 0;
    return std::floor(static_cast<double>(reader.readerRecord - 1) * 102400.0 /
                      static_cast<double>(length + 1));
}
