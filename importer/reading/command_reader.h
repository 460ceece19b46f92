// Reading an extended Gerber file command by command, in constant memory.
//
// A command is either a word command, the text up to its "*" (G01X100Y200D01*), or a
// parameter block, everything between two "%" (%ADD10C,0.5*%), which may hold several
// "*"-ended parts (an aperture macro's statements). Line ends are dropped from both;
// blanks stay, as comments, names and macro texts may hold them. Each command knows
// where it begins (line and column, from 1) and its byte offset, so that a step and
// repeat block can be read again from its start.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gerber/porting.h"
#include "importer/reading/import_diagnostics.h"
#include "platform/record_file.h"

// No command may be longer than this: a file without "*" or with an unclosed "%"
// is reported at the command's start instead of filling the memory.
inline constexpr std::size_t kLongestCommand = 1 << 20;

struct SourceMark {
    std::int64_t offset = 0;  // of the next byte to read
    SourcePlace place;
    bool afterReturn = false;  // the byte before was a CR, so an LF now ends no line
};

struct Command {
    bool parameterBlock = false;  // between "%" marks
    std::string_view text;        // without the "*" of a word command or the "%" marks;
                                  // valid until the reader's next call
    SourcePlace place;            // of its first byte ("%" for a parameter block)
    std::int64_t offset = 0;
};

class CommandReader {
  public:
    // Starts reading `file` from its first byte.
    void open(RecordFile file);

    // A second reader of the same file (or bytes) as `original`, from its first byte: for
    // reading a step and repeat block again while the first reader keeps its place and
    // its command.
    void openAgain(const CommandReader& original);

    // The next command, or false when only blanks and line ends remain. Throws
    // ImportError for a command cut off by the end of the file, a parameter block
    // beginning inside a word command, or a command longer than kLongestCommand; when
    // the file opens as a drill file (gerber/file_start.h), the report says so instead.
    bool next(Command& command, const Diagnostics& diagnostics);

    // Where the next command will be read from, and reading from such a place again.
    SourceMark mark() const { return mark_; }
    void seek(const SourceMark& mark);

    // The file's length in bytes.
    std::int64_t length() const { return file_.length; }

  private:
    // The longer way of next(), for whatever the common case below does not cover.
    bool nextSlowly(Command& command, const Diagnostics& diagnostics);
    bool fill(std::int64_t offset);
    int takeByte();
    int peekByte();
    void keep(const Diagnostics& diagnostics, const Command& command, int c);
    void handOutInPlace(Command& command, const char* start, std::size_t length);
    bool wordInChunk(Command& command);
    // Throws ImportError naming the file as a drill file when its opening is one's.
    void failAsDrillFile(const Diagnostics& diagnostics);
    char* chunkBytes() { return chunk_.data() + lead_; }

    RecordFile file_;
    std::vector<char> chunk_;
    std::size_t lead_ = 0;          // the chunk's bytes begin at chunk_[lead_], aligned
    std::int64_t chunkOffset_ = 0;  // file offset of the chunk's first byte
    std::size_t chunkLength_ = 0;   // bytes of the file in chunk_
    std::size_t at_ = 0;            // next byte in chunk_
    SourceMark mark_;
    std::string text_;  // the last command's text
};

// The common case of a large file inline: after the line end of the command before, a
// word command on one line that ends within the next 64 bytes of the chunk, handed out
// where it lies.
[[gnu::always_inline]] inline bool CommandReader::next(Command& command,
                                                       const Diagnostics& diagnostics) {
    // The place is taken into locals and written back once: written field by field and
    // read back at once, it would keep the processor waiting for the writes.
    std::size_t at = at_;
    SourceMark& mark = mark_;
    std::int64_t offset = mark.offset;
    long line = mark.place.line;
    long column = mark.place.column;
    const char* const bytes = chunk_.data() + lead_;
    if (at < chunkLength_ && bytes[at] == '\n' && !mark.afterReturn) {
        ++at;
        ++offset;
        ++line;
        column = 1;
    }
    // The chunk has room for 64 bytes to be looked at beyond any place in it.
    const auto* start = reinterpret_cast<const unsigned char*>(bytes + at);
    if (at < chunkLength_ && at + 64 + lead_ <= chunk_.size() && *start > ' ' && *start != '%') {
        // The first byte of the 64 that is at most "*" is the "*" itself: nothing before
        // it is a blank, a line end or a "%". Most commands end within 32 bytes, an arc
        // with its offsets within 64.
        std::uint64_t low = porting::atMostBytes32(start, '*');
        if (low == 0) low = std::uint64_t{porting::atMostBytes32(start + 32, '*')} << 32;
        const auto length = static_cast<std::size_t>(std::countr_zero(low));
        if (low != 0 && start[length] == '*' && length < chunkLength_ - at) {
            command.parameterBlock = false;
            command.text = std::string_view(bytes + at, length);
            command.place = {line, column};
            command.offset = offset;
            at_ = at + length + 1;
            mark.offset = offset + static_cast<std::int64_t>(length + 1);
            mark.place = {line, column + static_cast<long>(length + 1)};
            mark.afterReturn = false;
            return true;
        }
    }
    if (at != at_) {
        at_ = at;
        mark.offset = offset;
        mark.place = {line, column};
    }
    return nextSlowly(command, diagnostics);
}
