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

#include <cstdint>
#include <string>

#include "platform/record_file.h"

inline const std::string kEndMark = "end";

struct GerberReader {
    RecordFile* file = nullptr;
    std::string readerCarry;        // bytes read and not handed out yet, from carryStart on
    std::size_t carryStart = 0;     // what lies before it was handed out already
    std::int64_t readerRecord = 1;  // the number of the next record to read
    std::string block;              // the text nextBlock handed out last
};

// Starts a pass over `file` from its first byte: empties the carry, readerRecord 1.
void restartReader(GerberReader& reader, RecordFile& file);

// The next block, or kEndMark. The text lives in reader.block until the next call,
// and the caller may change it (the word parser does).
//
// In the ordinary case one record is read per call at most. When two "*" lie more
// than a record apart, records are read until a "*" turns up or the file has no bytes
// left beyond the record just read (all further records would be zeros), so a long
// block never ends a pass early and readerRecord ends where a single read would leave
// it. The block is handed out whole however long it is; the carry holds at most that
// block and one record, and gives back what a huge block took once it is handed out.
std::string& nextBlock(GerberReader& reader);

// The progress figure shown during a pass: floor((readerRecord - 1) * 102400 /
// (fileLength + 1)), to be followed by "%".
double readerProgress(const GerberReader& reader);
