/*
 * Streams a settings file through a 4096-byte buffer and cuts it into items. `readNumberItem` and
 * `readTextItem` hand a `ReaderBytes` to the item rule, whose peeks go to `fill`, the one place
 * that reads from the descriptor. `buffer` and `position` carry the unread bytes from one item to
 * the next. A reader owns its descriptor: moving hands it on, and the destructor closes it.
 */
#include "platform/text_items.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/error_report.h"
#include "platform/item_rule.h"

namespace {

constexpr std::size_t kChunk = 4096;

// Makes at least one unread byte available; false at the end of the input.
bool fill(TextItemReader& reader) {
    if (reader.position < reader.buffer.size()) return true;
    // Without a descriptor the buffer is the whole input, so running past it is the end.
    if (reader.fd < 0) return false;
    reader.buffer.resize(kChunk);
    reader.position = 0;
    for (;;) {
        const ssize_t n = ::read(reader.fd, reader.buffer.data(), kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, since later calls may change errno. The clear keeps the chunk's
            // unfilled bytes from being taken as input by a later call.
            const int reason = errno;
            reader.buffer.clear();
            throw systemError(ErrorCode::kCannotRead, reader.name, reason, reader.step);
        }
        // Cut to what arrived: a file of 4102 bytes gives 4096, then 6, then 0, which is the end.
        reader.buffer.resize(static_cast<std::size_t>(n));
        return n > 0;
    }
}

// The reader as a source of bytes for the item rule.
struct ReaderBytes {
    TextItemReader& reader;

    int peek() {
        // The cast keeps byte 0xFF as 255, apart from the -1 that marks the end.
        return fill(reader) ? static_cast<unsigned char>(reader.buffer[reader.position]) : -1;
    }
    // Checks no bound, so a `peek` that returned a byte must come first.
    void take() { ++reader.position; }
};

}  // namespace

TextItemReader::TextItemReader(TextItemReader&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      name(std::move(other.name)),
      step(std::move(other.step)),
      buffer(std::move(other.buffer)),
      position(other.position) {}

TextItemReader& TextItemReader::operator=(TextItemReader&& other) noexcept {
    // Assigning a reader to itself would otherwise close the descriptor it is to keep.
    if (this != &other) {
        closeTextItems(*this);
        fd = std::exchange(other.fd, -1);
        name = std::move(other.name);
        step = std::move(other.step);
        buffer = std::move(other.buffer);
        position = other.position;
    }
    return *this;
}

TextItemReader::~TextItemReader() {
    closeTextItems(*this);
}

namespace {

// The file opened for reading items, or -1 with errno telling why.
int openForItems(const std::string& name) {
    // A directory opens too and fails only at the first read.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Blocking again for the reads: O_NONBLOCK only kept a FIFO from stalling the open.
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

TextItemReader readerOf(int fd, const std::string& name, const std::string& step) {
    TextItemReader reader;
    reader.fd = fd;
    reader.name = name;
    reader.step = step;
    return reader;
}

}  // namespace

TextItemReader openTextItems(const std::string& name, const std::string& step) {
    const int fd = openForItems(name);
    if (fd < 0) throw systemError(ErrorCode::kCannotOpen, name, errno, step);
    return readerOf(fd, name, step);
}

std::optional<TextItemReader> openTextItemsIfThere(const std::string& name,
                                                   const std::string& step) {
    const int fd = openForItems(name);
    // Only ENOENT counts as absent; a path that runs through a plain file gives ENOTDIR and
    // throws.
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0) throw systemError(ErrorCode::kCannotOpen, name, errno, step);
    return readerOf(fd, name, step);
}

std::optional<std::string> readNumberItem(TextItemReader& reader) {
    ReaderBytes bytes{reader};
    return takeNumberItem(bytes);
}

std::optional<std::string> readTextItem(TextItemReader& reader) {
    ReaderBytes bytes{reader};
    return takeTextItem(bytes);
}

void closeTextItems(TextItemReader& reader) {
    if (reader.fd >= 0) ::close(reader.fd);
    // Makes a second close, such as the destructor's, do nothing. Bytes already buffered can still
    // be read.
    reader.fd = -1;
}
