#include "importer/reading/command_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "gerber/file_start.h"
#include "gerber/porting.h"

namespace {

constexpr std::int64_t kChunkRecords = 256;
// The records go to a place in the chunk that is a multiple of this: the system copies a
// file's bytes into an unaligned place much more slowly (docs/measurements.md).
constexpr std::size_t kChunkAlignment = 64;

}  // namespace

// Fills the chunk from the record that holds `offset` on. False at the end of the file.
bool CommandReader::fill(std::int64_t offset) {
    if (offset >= file_.length) return false;
    const std::int64_t record = offset / kRecordSize;
    const std::int64_t records = std::min(
        kChunkRecords, (file_.length - record * kRecordSize + kRecordSize - 1) / kRecordSize);
    constexpr std::size_t kRoom = static_cast<std::size_t>(kChunkRecords * kRecordSize) + 64;
    if (chunk_.size() != kRoom + kChunkAlignment) {
        chunk_.resize(kRoom + kChunkAlignment);
        const auto address = reinterpret_cast<std::uintptr_t>(chunk_.data());
        lead_ = (kChunkAlignment - address % kChunkAlignment) % kChunkAlignment;
    }
    readRecords(file_, record + 1, records, chunkBytes());
    chunkOffset_ = record * kRecordSize;
    chunkLength_ = static_cast<std::size_t>(
        std::min(file_.length - chunkOffset_, records * static_cast<std::int64_t>(kRecordSize)));
    at_ = static_cast<std::size_t>(offset - chunkOffset_);
    return true;
}

// The next byte, or -1 at the end of the file; line and column follow it.
inline int CommandReader::takeByte() {
    if (at_ >= chunkLength_ && !fill(chunkOffset_ + static_cast<std::int64_t>(chunkLength_)))
        return -1;
    const auto c = static_cast<unsigned char>(chunkBytes()[at_++]);
    SourceMark& mark = mark_;
    ++mark.offset;
    if (c == '\n') {
        if (!mark.afterReturn) {
            ++mark.place.line;
            mark.place.column = 1;
        }
        mark.afterReturn = false;
    } else if (c == '\r') {
        ++mark.place.line;
        mark.place.column = 1;
        mark.afterReturn = true;
    } else {
        ++mark.place.column;
        mark.afterReturn = false;
    }
    return c;
}

inline int CommandReader::peekByte() {
    if (at_ >= chunkLength_ && !fill(chunkOffset_ + static_cast<std::int64_t>(chunkLength_)))
        return -1;
    return static_cast<unsigned char>(chunkBytes()[at_]);
}

// A drill file has no "*", so read as Gerber it fails at a command that never ends, with
// a report that says nothing of what the file is: its opening names it instead.
void CommandReader::failAsDrillFile(const Diagnostics& diagnostics) {
    const FileStart start = readFileStart(file_);
    const std::string evidence = drillEvidence(start);
    if (evidence.empty()) return;
    fail(diagnostics, {start.line, 1}, "",
         diagnostics.fileName + " is an Excellon drill file: " + evidence +
             "; kxd reads it as a drill file, not as Gerber");
}

void CommandReader::keep(const Diagnostics& diagnostics, const Command& command, int c) {
    if (text_.size() >= kLongestCommand) {
        failAsDrillFile(diagnostics);
        fail(diagnostics, command.place, text_,
             "a command longer than " + std::to_string(kLongestCommand) +
                 " characters: its end is missing");
    }
    text_.push_back(static_cast<char>(c));
}

// Hands out the word command of `length` bytes at `start`, in the chunk, and steps past
// it and its "*" on the same line.
void CommandReader::handOutInPlace(Command& command, const char* start, std::size_t length) {
    command.parameterBlock = false;
    command.text = std::string_view(start, length);
    at_ += length + 1;
    mark_.offset += static_cast<std::int64_t>(length + 1);
    mark_.place.column += static_cast<long>(length + 1);
    mark_.afterReturn = false;
}

// Nearly every word command lies whole in the chunk, on one line: it is handed out where
// it lies, without a copy. False when it does not, for the byte by byte way.
bool CommandReader::wordInChunk(Command& command) {
    const char* start = chunkBytes() + at_;
    const std::size_t room = chunkLength_ - at_;
    // A short command: a look at 32 bytes, or 64, finds its "*" and any line end or "%"
    // before it. The chunk has room for those bytes beyond its end.
    if (at_ + 64 + lead_ <= chunk_.size()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(start);
        // The first byte of the 32 that is at most "*" is the "*" itself: a command on
        // one line that ends within them, found with one comparison.
        const std::uint32_t low = porting::atMostBytes32(bytes, '*');
        if (low != 0) {
            const auto length = static_cast<std::size_t>(std::countr_zero(low));
            if (start[length] == '*' && length < room) {
                handOutInPlace(command, start, length);
                return true;
            }
        }
        const auto mask32 = [bytes](unsigned char value) {
            return static_cast<std::uint64_t>(porting::equalBytes32(bytes, value));
        };
        std::uint64_t stars = mask32('*');
        if (stars != 0) {
            // Most commands of a large file end within 32 bytes.
            const auto length = static_cast<std::size_t>(std::countr_zero(stars));
            if (length < room) {
                const std::uint64_t before = (std::uint64_t{1} << length) - 1;
                const std::uint64_t special = mask32('%') | mask32('\r') | mask32('\n');
                if ((special & before) != 0) return false;
                handOutInPlace(command, start, length);
                return true;
            }
        }
        const auto mask = [bytes](unsigned char value) {
            return static_cast<std::uint64_t>(porting::equalBytes32(bytes, value)) |
                   static_cast<std::uint64_t>(porting::equalBytes32(bytes + 32, value)) << 32;
        };
        stars = mask('*');
        const auto length = static_cast<std::size_t>(std::countr_zero(stars));
        if (stars != 0 && length < room) {
            const std::uint64_t before = (std::uint64_t{1} << length) - 1;
            const std::uint64_t special = mask('%') | mask('\r') | mask('\n');
            if ((special & before) != 0) return false;
            handOutInPlace(command, start, length);
            return true;
        }
    }
    const auto* star = static_cast<const char*>(std::memchr(start, '*', room));
    if (star == nullptr) return false;
    const auto length = static_cast<std::size_t>(star - start);
    for (std::size_t n = 0; n < length; ++n) {
        const char c = start[n];
        if (c == '%' || c == '\r' || c == '\n') return false;
    }
    handOutInPlace(command, start, length);
    return true;
}

void CommandReader::open(RecordFile file) {
    file_ = std::move(file);
    chunk_.clear();
    chunkOffset_ = 0;
    chunkLength_ = 0;
    at_ = 0;
    mark_ = SourceMark{};
    text_.clear();
}

bool CommandReader::nextSlowly(Command& command, const Diagnostics& diagnostics) {
    // The line end after the last command, the way most files are written.
    if (at_ < chunkLength_ && chunkBytes()[at_] == '\n' && !mark_.afterReturn) {
        ++at_;
        ++mark_.offset;
        ++mark_.place.line;
        mark_.place.column = 1;
    }
    int c = peekByte();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        takeByte();
        c = peekByte();
    }
    if (c < 0) return false;
    command.place = mark_.place;
    command.offset = mark_.offset;
    if (c != '%' && wordInChunk(command)) return true;
    text_.clear();
    takeByte();
    if (c == '%') {
        command.parameterBlock = true;
        for (;;) {
            c = takeByte();
            if (c < 0) {
                fail(diagnostics, command.place, "%" + text_,
                     "the file ends inside a parameter block: its closing \"%\" is missing");
            }
            if (c == '%') break;
            if (c != '\r' && c != '\n') keep(diagnostics, command, c);
        }
    } else {
        command.parameterBlock = false;
        for (; c != '*'; c = takeByte()) {
            if (c < 0) {
                failAsDrillFile(diagnostics);
                fail(diagnostics, command.place, text_,
                     "the file ends inside a command: its \"*\" is missing");
            }
            if (c == '%') {
                failAsDrillFile(diagnostics);
                fail(diagnostics, command.place, text_,
                     "a parameter block begins inside a command: its \"*\" is missing");
            }
            if (c != '\r' && c != '\n') keep(diagnostics, command, c);
        }
    }
    command.text = text_;
    return true;
}

void CommandReader::openAgain(const CommandReader& original) {
    const RecordFile& file = original.file_;
    open(file.fd >= 0 ? openRecordFile(file.name, "reading a step and repeat block again")
                      : recordFileFrom(file.inMemory, file.name));
}

void CommandReader::seek(const SourceMark& mark) {
    mark_ = mark;
    if (mark.offset >= chunkOffset_ &&
        mark.offset < chunkOffset_ + static_cast<std::int64_t>(chunkLength_)) {
        at_ = static_cast<std::size_t>(mark.offset - chunkOffset_);
        return;
    }
    if (!fill(mark.offset)) {
        chunkOffset_ = mark.offset;
        chunkLength_ = 0;
        at_ = 0;
    }
}
