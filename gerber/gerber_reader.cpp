#include "gerber/gerber_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kFetchSize = kFetchRecords * kRecordSize;

// Makes room for `bytes` more after carryFilled: moves the text not handed out yet to
// the front of the buffer, just far enough from it that carryFilled is aligned, then
// grows the buffer to what it must hold. A carry that grew for a very long block goes
// back to kKeptCarry once the block is handed out, so one huge block does not keep the
// plot's memory high.
void makeRoom(GerberReader& reader, std::size_t bytes) {
    std::vector<char>& carry = reader.carry;
    const std::size_t live = reader.carryFilled - reader.carryStart;
    const std::size_t needed = kFetchAlignment + live + bytes + kCarrySlack;
    if (carry.size() < needed) {
        carry.resize(std::max(needed, kKeptCarry));
    } else if (carry.size() > kKeptCarry && needed <= kKeptCarry) [[unlikely]] {
        // A smaller buffer of its own, with the text still to come at its front.
        std::vector<char> kept(kKeptCarry);
        std::memcpy(kept.data(), carry.data() + reader.carryStart, live);
        carry.swap(kept);
        reader.carryRead -= reader.carryStart;
        reader.carryFilled = live;
        reader.carryStart = 0;
    }
    const auto end = reinterpret_cast<std::uintptr_t>(carry.data()) + live;
    const std::size_t lead = (kFetchAlignment - end % kFetchAlignment) % kFetchAlignment;
    if (reader.carryStart != lead) {
        std::memmove(carry.data() + lead, carry.data() + reader.carryStart, live);
        reader.carryRead = reader.carryRead - reader.carryStart + lead;
        reader.carryFilled = lead + live;
        reader.carryStart = lead;
    }
}

// Fetches the records from readerRecord on into the carry: as many as the file still
// has, kFetchRecords at most and one at least (past the end a record is zeros).
void fetchRecords(GerberReader& reader) {
    RecordFile& file = *reader.file;
    const std::int64_t left = file.length - (reader.readerRecord - 1) * kRecordSize;
    const std::int64_t count =
        std::clamp<std::int64_t>((left + kRecordSize - 1) / kRecordSize, 1, kFetchRecords);
    const auto bytes = static_cast<std::size_t>(count) * kRecordSize;
    makeRoom(reader, bytes);
    readRecords(file, reader.readerRecord, count, reader.carry.data() + reader.carryFilled);
    reader.carryFilled += bytes;
}

// Reads record readerRecord: takes it into the text searched for "*".
void takeRecord(GerberReader& reader) {
    if (reader.carryRead == reader.carryFilled) fetchRecords(reader);
    reader.carryRead += kRecordSize;
    ++reader.readerRecord;
}

// The first "*" in what was read, from `searched` bytes past carryStart on. Taking a
// record may move the carry's text to the front, so places count from carryStart.
const char* findStarIn(const GerberReader& reader, std::size_t searched) {
    const std::size_t from = reader.carryStart + searched;
    return static_cast<const char*>(
        std::memchr(reader.carry.data() + from, '*', reader.carryRead - from));
}

// The carry holds no "*": reads records until one turns up, or until the file has no
// bytes left beyond the record just read (past that only zero bytes can come, so no
// "*" either). A block longer than a record must not end the pass early.
const char* readUntilStar(GerberReader& reader) {
    // The ordinary case: the next "*" lies in the next record.
    std::size_t searched = reader.carryRead - reader.carryStart;
    takeRecord(reader);
    const char* star = findStarIn(reader, searched);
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
    searched = reader.carryRead - reader.carryStart;
    for (reader.readerRecord = firstAhead; reader.readerRecord < last;)
        takeRecord(reader);
    return findStarIn(reader, searched);
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The first "*" from `at` on, before `end`, or nullptr: for the blocks that do not end
// within the 32 bytes nextBlock looks at first (an arc's block runs to 40). They are
// still short, and eight bytes at a time finds most of them in a few steps, where a
// call to memchr costs more than the search itself.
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
    reader.carryStart = 0;
    reader.carryRead = 0;
    reader.carryFilled = 0;
    reader.readerRecord = 1;
    makeRoom(reader, kFetchSize);
}

BlockText nextBlockBeyondWindow(GerberReader& reader) {
    const char* star =
        findStar(reader.carry.data() + reader.carryStart, reader.carry.data() + reader.carryRead);
    if (star == nullptr) [[unlikely]] {
        star = readUntilStar(reader);
        if (star == nullptr) {
            std::copy(kEndMark.begin(), kEndMark.end(), reader.endMark.begin());
            return {reader.endMark.data(), kEndMark.size()};
        }
    }
    const std::size_t end = static_cast<std::size_t>(star - reader.carry.data()) + 1;
    const BlockText text{reader.carry.data() + reader.carryStart, end - reader.carryStart};
    reader.carryStart = end;
    return text;
}

void skipBlocks(GerberReader& reader, std::size_t length) {
    const char* const from = reader.carry.data() + reader.carryStart;
    // Back from the end to the last "*", seldom more than a block away.
    for (std::size_t at = std::min(length, reader.carryRead - reader.carryStart); at-- > 0;) {
        if (from[at] == '*') {
            reader.carryStart += at + 1;
            return;
        }
    }
}
