// Reading a Gerber file block by block, a block being the text up to and including
// the next "*".
//
// The reader takes the file in 1024-byte records (record_file.h) and hands each
// block out raw: line ends, blanks, "%" marks and, at the end of the file, zero
// bytes stay in it. When no further "*" is found it hands out the end mark "end",
// which can never be a block because a block always ends in "*".
//
// The caller opens the file, restarts the reader before every pass over it, and
// closes it afterwards; the reader never opens or closes a file.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gerber/block_text.h"
#include "gerber/porting.h"
#include "platform/record_file.h"

// Records are fetched from the file this many at a time, straight into the carry, and
// handed to the search for "*" one at a time as readerRecord moves on. The carry keeps
// room for two fetches (the text of a block not handed out yet and one fetch), the
// bytes that align a fetch, and the slack that the search for "*" may look at beyond
// them.
inline constexpr std::int64_t kFetchRecords = 64;
inline constexpr std::size_t kCarrySlack = kBlockWindow;
// Records are fetched to a place in the carry that is a multiple of this: the system
// copies a file's bytes into memory much more slowly when the place is not aligned
// (the figures are in docs/measurements.md).
inline constexpr std::size_t kFetchAlignment = 64;
inline constexpr std::size_t kKeptCarry =
    2 * kFetchRecords * kRecordSize + kFetchAlignment + kCarrySlack;

struct GerberReader {
    RecordFile* file = nullptr;
    // The file's bytes from some record on: [carryStart, carryRead) are read and not
    // handed out yet, [carryRead, carryFilled) are records fetched ahead of readerRecord,
    // then at least kCarrySlack more bytes.
    std::vector<char> carry;
    std::size_t carryStart = 0;
    std::size_t carryRead = 0;
    std::size_t carryFilled = 0;
    std::int64_t readerRecord = 1;             // the number of the next record to read
    std::array<char, kBlockWindow> endMark{};  // read as a block is
};

// Starts a pass over `file` from its first byte: empties the carry, readerRecord 1.
void restartReader(GerberReader& reader, RecordFile& file);

// The next block, or the end mark (isEndMark).
//
// In the ordinary case one record is read per call at most. When two "*" lie more
// than a record apart, records are read until a "*" turns up or the file has no bytes
// left beyond the record just read (all further records would be zeros), so a long
// block never ends a pass early and readerRecord ends where a single read would leave
// it. The block is handed out whole however long it is; the carry holds at most that
// block and the records fetched ahead, and gives back what a huge block took once it
// is handed out.
inline BlockText nextBlock(GerberReader& reader);

// What nextBlock does when the block does not end within the 32 bytes it looks at first.
BlockText nextBlockBeyondWindow(GerberReader& reader);

// The bytes read and not handed out yet, from the start of the next block to the end of
// the records read: what a pass may look over before it asks for the blocks in them.
// kCarrySlack more bytes after them can be read too.
inline BlockText textAhead(GerberReader& reader) {
    return {reader.carry.data() + reader.carryStart, reader.carryRead - reader.carryStart};
}

// Passes over, without handing them out, the whole blocks that end within the first
// `length` bytes of textAhead: for a pass that can tell from the bytes alone that those
// blocks hold nothing it needs. Reads no record.
void skipBlocks(GerberReader& reader, std::size_t length);

// Nearly every block ends within 32 bytes of its start, in a record read already: one
// look at those bytes finds its "*".
BlockText nextBlock(GerberReader& reader) {
    const std::size_t start = reader.carryStart;
    const auto* const text = reinterpret_cast<const unsigned char*>(reader.carry.data() + start);
    const std::uint32_t stars = porting::equalBytes32(text, '*');
    const std::size_t length = static_cast<std::size_t>(std::countr_zero(stars)) + 1;
    if (stars == 0 || start + length > reader.carryRead) return nextBlockBeyondWindow(reader);
    reader.carryStart = start + length;
    return {reader.carry.data() + start, length};
}
