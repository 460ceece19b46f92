// Files read by numbered 1024-byte records, as the Gerber reader takes them.
//
// Record n (from 1) holds bytes (n - 1) * 1024 to n * 1024 - 1; bytes past the end of
// the file read as zero bytes, and a record wholly past the end reads as 1024 zeros.
// The length is taken once when the file is opened, and reads never go past it, so
// a file that grows meanwhile reads the same from first record to last.
//
// Reads go through a small read-ahead buffer, so a pass that takes the records in
// order costs one system call per 64 records, and memory stays the same whatever
// the file's size.
//
// A record file may also stand over bytes held in memory (recordFileFrom): the same
// records, zeros and length, for parsers fed a text they were given (tests, above
// all) rather than a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kRecordSize = 1024;

struct RecordFile {
    RecordFile() = default;
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    ~RecordFile();

    int fd = -1;  // -1: the bytes are `inMemory` (or there are none)
    std::string name;
    std::string inMemory;
    std::int64_t length = 0;  // in bytes, taken when opened
    // Which file the name named when it was opened, and when that file last changed:
    // what tells a pass that the file changed under it.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::vector<char> readAhead;
    std::int64_t readAheadStart = 0;  // file offset of readAhead[0]
};

// Opens `name` for record access. Throws FatalError (kCannotOpen, naming the file and
// `step`) when it cannot be opened or is not a regular file.
RecordFile openRecordFile(const std::string& name, const std::string& step);

// A file of length 0 that is not on disk: what a name that names no file reads as.
RecordFile emptyRecordFile(const std::string& name);

// A record file over `bytes` instead of a file, known as `name` in reports: its
// length is bytes.size(), and it reads as a file holding them would.
RecordFile recordFileFrom(std::string bytes, const std::string& name);

// True when the file has changed since it was opened: its length or modification
// time are others, or its name now names another file (it was replaced or removed).
// A pass that read such a file read part of one file and part of another, or less
// than it was told there is. Never true of a record file over bytes in memory.
bool changedSinceOpened(const RecordFile& file);

// Copies record `number` (from 1) into `record`, which must hold kRecordSize bytes.
// Throws FatalError (kCannotRead) when the system fails to read it.
void readRecord(RecordFile& file, std::int64_t number, char* record);

// Copies the `count` records from record `first` on into `records`, which must hold
// count * kRecordSize bytes, straight from the file (the read-ahead is not used), so a
// reader that keeps records in a buffer of its own reads each byte once. Throws
// FatalError (kCannotRead) when the system fails to read them.
void readRecords(RecordFile& file, std::int64_t first, std::int64_t count, char* records);

// True when record `number` lies wholly past the end of the file.
bool recordPastEnd(const RecordFile& file, std::int64_t number);

void closeRecordFile(RecordFile& file);
