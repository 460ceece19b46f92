#include "gerber/gerber_reader.h"

#include <cmath>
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

// Appends record readerRecord to the carry and moves on to the next record.
void appendRecord(GerberReader& reader) {
    compactCarry(reader);
    std::string& carry = reader.readerCarry;
    const std::size_t oldSize = carry.size();
    carry.resize(oldSize + kRecordSize);
    readRecord(*reader.file, reader.readerRecord, carry.data() + oldSize);
    ++reader.readerRecord;
}

// The carry holds no "*": reads records until one turns up, or until the file has no
// bytes left beyond the record just read (past that only zero bytes can come, so no
// "*" either). A block longer than a record must not end the pass early.
const char* readUntilStar(GerberReader& reader) {
    const std::string& carry = reader.readerCarry;
    const char* star = nullptr;
    do {
        // Everything before `searched` is known to hold no "*"; compacting moves the text.
        const std::size_t searched = carry.size() - reader.carryStart;
        appendRecord(reader);
        star = static_cast<const char*>(
            std::memchr(carry.data() + searched, '*', carry.size() - searched));
    } while (star == nullptr && !recordPastEnd(*reader.file, reader.readerRecord));
    return star;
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
    const char* star = static_cast<const char*>(
        std::memchr(carry.data() + reader.carryStart, '*', carry.size() - reader.carryStart));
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
