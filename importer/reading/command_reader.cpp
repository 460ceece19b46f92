#include "importer/reading/command_reader.h"

#include "gerber/byte_masks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr std::int64_t kChunkRecords = 256;
// The records go to a place in the chunk that is a multiple of this: the system copies a
// file's bytes into an unaligned place much more slowly (the README's Measured section).
constexpr std::size_t kChunkAlignment = 64;

inline char* chunkBytes(CommandReader& reader) {
    return reader.chunk.data() + reader.lead;
}

// Fills the chunk from the record that holds `offset` on. False at the end of the file.
bool fill(CommandReader& reader, std::int64_t offset) {
    if (offset >= reader.file.length) return false;
    const std::int64_t record = offset / kRecordSize;
    const std::int64_t records = std::min(
        kChunkRecords, (reader.file.length - record * kRecordSize + kRecordSize - 1) / kRecordSize);
    constexpr std::size_t kRoom = static_cast<std::size_t>(kChunkRecords * kRecordSize) + 64;
    if (reader.chunk.size() != kRoom + kChunkAlignment) {
        reader.chunk.resize(kRoom + kChunkAlignment);
        const auto address = reinterpret_cast<std::uintptr_t>(reader.chunk.data());
        reader.lead = (kChunkAlignment - address % kChunkAlignment) % kChunkAlignment;
    }
    readRecords(reader.file, record + 1, records, chunkBytes(reader));
    reader.chunkOffset = record * kRecordSize;
    reader.chunkLength = static_cast<std::size_t>(std::min(
        reader.file.length - reader.chunkOffset, records * static_cast<std::int64_t>(kRecordSize)));
    reader.at = static_cast<std::size_t>(offset - reader.chunkOffset);
    return true;
}

// The next byte, or -1 at the end of the file; line and column follow it.
inline int take(CommandReader& reader) {
    if (reader.at >= reader.chunkLength &&
        !fill(reader, reader.chunkOffset + static_cast<std::int64_t>(reader.chunkLength)))
        return -1;
    const auto c = static_cast<unsigned char>(chunkBytes(reader)[reader.at++]);
    SourceMark& mark = reader.mark;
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

inline int peek(CommandReader& reader) {
    if (reader.at >= reader.chunkLength &&
        !fill(reader, reader.chunkOffset + static_cast<std::int64_t>(reader.chunkLength)))
        return -1;
    return static_cast<unsigned char>(chunkBytes(reader)[reader.at]);
}

void keep(CommandReader& reader, const Diagnostics& diagnostics, const Command& command, int c) {
    if (reader.text.size() >= kLongestCommand) {
        fail(diagnostics, command.place, reader.text,
             "a command longer than " + std::to_string(kLongestCommand) +
                 " characters: its end is missing");
    }
    reader.text.push_back(static_cast<char>(c));
}

// Hands out the word command of `length` bytes at `start`, in the chunk, and steps past
// it and its "*" on the same line.
void handOutInPlace(CommandReader& reader, Command& command, const char* start,
                    std::size_t length) {
    command.parameterBlock = false;
    command.text = std::string_view(start, length);
    reader.at += length + 1;
    reader.mark.offset += static_cast<std::int64_t>(length + 1);
    reader.mark.place.column += static_cast<long>(length + 1);
    reader.mark.afterReturn = false;
}

// Nearly every word command lies whole in the chunk, on one line: it is handed out where
// it lies, without a copy. False when it does not, for the byte by byte way.
bool wordInChunk(CommandReader& reader, Command& command) {
    const char* start = chunkBytes(reader) + reader.at;
    const std::size_t room = reader.chunkLength - reader.at;
    // A short command: a look at 32 bytes, or 64, finds its "*" and any line end or "%"
    // before it. The chunk has room for those bytes beyond its end.
    if (reader.at + 64 + reader.lead <= reader.chunk.size()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(start);
        // The first byte of the 32 that is at most "*" is the "*" itself: a command on
        // one line that ends within them, found with one comparison.
        const std::uint32_t low = byte_masks::atMostBytes32(bytes, '*');
        if (low != 0) {
            const auto length = static_cast<std::size_t>(std::countr_zero(low));
            if (start[length] == '*' && length < room) {
                handOutInPlace(reader, command, start, length);
                return true;
            }
        }
        const auto mask32 = [bytes](unsigned char value) {
            return static_cast<std::uint64_t>(byte_masks::equalBytes32(bytes, value));
        };
        std::uint64_t stars = mask32('*');
        if (stars != 0) {
            // Most commands of a large file end within 32 bytes.
            const auto length = static_cast<std::size_t>(std::countr_zero(stars));
            if (length < room) {
                const std::uint64_t before = (std::uint64_t{1} << length) - 1;
                const std::uint64_t special = mask32('%') | mask32('\r') | mask32('\n');
                if ((special & before) != 0) return false;
                handOutInPlace(reader, command, start, length);
                return true;
            }
        }
        const auto mask = [bytes](unsigned char value) {
            return static_cast<std::uint64_t>(byte_masks::equalBytes32(bytes, value)) |
                   static_cast<std::uint64_t>(byte_masks::equalBytes32(bytes + 32, value)) << 32;
        };
        stars = mask('*');
        const auto length = static_cast<std::size_t>(std::countr_zero(stars));
        if (stars != 0 && length < room) {
            const std::uint64_t before = (std::uint64_t{1} << length) - 1;
            const std::uint64_t special = mask('%') | mask('\r') | mask('\n');
            if ((special & before) != 0) return false;
            handOutInPlace(reader, command, start, length);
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
    handOutInPlace(reader, command, start, length);
    return true;
}

}  // namespace

void openCommands(CommandReader& reader, RecordFile file) {
    reader.file = std::move(file);
    reader.chunk.clear();
    reader.chunkOffset = 0;
    reader.chunkLength = 0;
    reader.at = 0;
    reader.mark = SourceMark{};
    reader.text.clear();
}

bool nextCommandSlowly(CommandReader& reader, Command& command, const Diagnostics& diagnostics) {
    // The line end after the last command, the way most files are written.
    if (reader.at < reader.chunkLength && chunkBytes(reader)[reader.at] == '\n' &&
        !reader.mark.afterReturn) {
        ++reader.at;
        ++reader.mark.offset;
        ++reader.mark.place.line;
        reader.mark.place.column = 1;
    }
    int c = peek(reader);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        take(reader);
        c = peek(reader);
    }
    if (c < 0) return false;
    command.place = reader.mark.place;
    command.offset = reader.mark.offset;
    if (c != '%' && wordInChunk(reader, command)) return true;
    reader.text.clear();
    take(reader);
    if (c == '%') {
        command.parameterBlock = true;
        for (;;) {
            c = take(reader);
            if (c < 0) {
                fail(diagnostics, command.place, "%" + reader.text,
                     "the file ends inside a parameter block: its closing \"%\" is missing");
            }
            if (c == '%') break;
            if (c != '\r' && c != '\n') keep(reader, diagnostics, command, c);
        }
    } else {
        command.parameterBlock = false;
        for (; c != '*'; c = take(reader)) {
            if (c < 0) {
                fail(diagnostics, command.place, reader.text,
                     "the file ends inside a command: its \"*\" is missing");
            }
            if (c == '%') {
                fail(diagnostics, command.place, reader.text,
                     "a parameter block begins inside a command: its \"*\" is missing");
            }
            if (c != '\r' && c != '\n') keep(reader, diagnostics, command, c);
        }
    }
    command.text = reader.text;
    return true;
}

void reopenCommands(const CommandReader& original, CommandReader& reader) {
    const RecordFile& file = original.file;
    openCommands(reader, file.fd >= 0
                             ? openRecordFile(file.name, "reading a step and repeat block again")
                             : recordFileFrom(file.inMemory, file.name));
}

SourceMark readerMark(const CommandReader& reader) {
    return reader.mark;
}

void seekCommands(CommandReader& reader, const SourceMark& mark) {
    reader.mark = mark;
    if (mark.offset >= reader.chunkOffset &&
        mark.offset < reader.chunkOffset + static_cast<std::int64_t>(reader.chunkLength)) {
        reader.at = static_cast<std::size_t>(mark.offset - reader.chunkOffset);
        return;
    }
    if (!fill(reader, mark.offset)) {
        reader.chunkOffset = mark.offset;
        reader.chunkLength = 0;
        reader.at = 0;
    }
}
