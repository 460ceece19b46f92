/*
 * Serves 1024-byte records by number from an open descriptor or from a string held in memory;
 * readAt alone chooses between them, by whether fd is negative. Opening fixes the length, identity
 * and modification time, and both readers cut their requests to that length before they call
 * readAt. readRecord goes through the read-ahead buffer kept in the RecordFile, while readRecords
 * neither uses nor disturbs it, so calls to the two may be mixed. changedSinceOpened compares the
 * values kept at opening with the file as it is now.
 */
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/error_report.h"

namespace {

constexpr std::int64_t kReadAheadSize = 64 * kRecordSize;

// Seconds and nanoseconds become one count, so 2 s and 5 ns give 2000000005 and a change within
// the same second still shows.
std::int64_t modificationTime(const struct stat& status) {
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

}  // namespace

// The source's descriptor becomes -1, so its destructor does not close the one now held here.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      name(std::move(other.name)),
      inMemory(std::move(other.inMemory)),
      length(other.length),
      device(other.device),
      inode(other.inode),
      modifiedNs(other.modifiedNs),
      readAhead(std::move(other.readAhead)),
      readAheadStart(other.readAheadStart) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    // Without this test a self-assignment would close the descriptor and clear the bytes before
    // moving them.
    if (this != &other) {
        closeRecordFile(*this);
        fd = std::exchange(other.fd, -1);
        name = std::move(other.name);
        inMemory = std::move(other.inMemory);
        length = other.length;
        device = other.device;
        inode = other.inode;
        modifiedNs = other.modifiedNs;
        readAhead = std::move(other.readAhead);
        readAheadStart = other.readAheadStart;
    }
    return *this;
}

RecordFile::~RecordFile() {
    closeRecordFile(*this);
}

RecordFile openRecordFile(const std::string& name, const std::string& step) {
    // O_NONBLOCK keeps a FIFO from stalling the open; it is refused just below.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw systemError(ErrorCode::kCannotOpen, name, errno, step);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // Kept before close, which may set errno itself.
        const int reason = errno;
        ::close(fd);
        throw systemError(ErrorCode::kCannotOpen, name, reason, step);
    }
    // A directory opens for reading without an error, so it has to be refused here. The check is
    // on the descriptor, hence on the very file that was opened.
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw FatalError(ErrorCode::kCannotOpen, name,
                         S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file",
                         step);
    }
    RecordFile file;
    // Stored first: if copying the name throws, the destructor of `file` closes the descriptor.
    file.fd = fd;
    file.name = name;
    file.length = status.st_size;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    file.modifiedNs = modificationTime(status);
    return file;
}

bool changedSinceOpened(const RecordFile& file) {
    if (file.fd < 0) return false;
    struct stat opened {};
    struct stat named {};
    // A failing stat counts as a change, as when the name has been removed.
    if (::fstat(file.fd, &opened) != 0 || ::stat(file.name.c_str(), &named) != 0) return true;
    // The open file's size and time show writing in place; comparing the name's device and inode
    // with the open file's shows a replacement by another file.
    return opened.st_size != file.length || modificationTime(opened) != file.modifiedNs ||
           named.st_dev != opened.st_dev || named.st_ino != opened.st_ino ||
           opened.st_dev != file.device || opened.st_ino != file.inode;
}

RecordFile emptyRecordFile(const std::string& name) {
    RecordFile file;
    file.name = name;
    return file;
}

RecordFile recordFileFrom(std::string bytes, const std::string& name) {
    RecordFile file;
    file.name = name;
    file.length = static_cast<std::int64_t>(bytes.size());
    file.inMemory = std::move(bytes);
    return file;
}

bool recordPastEnd(const RecordFile& file, std::int64_t number) {
    // With a length of 10, record 1 starts at 0 and is not past the end, record 2 starts at 1024
    // and is.
    return (number - 1) * kRecordSize >= file.length;
}

namespace {

// Reads `size` bytes at `offset` (all within the file's length when opened) into
// `into`; what the file no longer holds reads as zeros. The number of bytes read.
std::int64_t readAt(RecordFile& file, std::int64_t offset, std::int64_t size, char* into) {
    if (file.fd < 0) {
        const auto held = static_cast<std::int64_t>(file.inMemory.size());
        // The difference is negative when the offset lies beyond the held bytes, as after
        // closeRecordFile; the clamp makes that 0.
        const std::int64_t got = std::clamp<std::int64_t>(held - offset, 0, size);
        if (got > 0)
            std::memcpy(into, file.inMemory.data() + offset, static_cast<std::size_t>(got));
        return got;
    }
    std::int64_t got = 0;
    while (got < size) {
        // One call may give fewer bytes than asked, so each goes on from what has arrived. The
        // offset is passed each time and the descriptor's own position plays no part.
        const ssize_t n =
            ::pread(file.fd, into + got, static_cast<std::size_t>(size - got), offset + got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int reason = errno;
            throw systemError(ErrorCode::kCannotRead, file.name, reason, "");
        }
        if (n == 0) break;  // shrunk since it was opened: the rest reads as zeros
        got += n;
    }
    // After a short count the rest of `into` is untouched; the zeros come from the callers,
    // readRecord clearing beforehand and readRecords afterwards.
    return got;
}

}  // namespace

void readRecord(RecordFile& file, std::int64_t number, char* record) {
    std::memset(record, 0, kRecordSize);
    const std::int64_t start = (number - 1) * kRecordSize;
    if (number < 1 || start >= file.length) return;
    const auto bufferEnd = file.readAheadStart + static_cast<std::int64_t>(file.readAhead.size());
    // The buffer starts on a record boundary and ends on one unless the data ended first, so a
    // record whose start is inside is there as far as it exists. Any other record refills the
    // buffer from its own start.
    if (start < file.readAheadStart || start >= bufferEnd) {
        const std::int64_t wanted = std::min(kReadAheadSize, file.length - start);
        file.readAhead.resize(static_cast<std::size_t>(wanted));
        file.readAheadStart = start;
        try {
            file.readAhead.resize(
                static_cast<std::size_t>(readAt(file, start, wanted, file.readAhead.data())));
        } catch (...) {
            // The buffer already has its full size here, and left so it would pass for file
            // contents at the next call.
            file.readAhead.clear();
            throw;
        }
    }
    const auto offset = static_cast<std::size_t>(start - file.readAheadStart);
    // In a file of 71690 bytes read in order, the buffer from record 65 holds 6154 bytes; record
    // 71 is at offset 6144, so 10 bytes are copied.
    const std::size_t available =
        std::min<std::size_t>(kRecordSize, file.readAhead.size() - offset);
    std::memcpy(record, file.readAhead.data() + offset, available);
}

void readRecords(RecordFile& file, std::int64_t first, std::int64_t count, char* records) {
    const std::int64_t start = (first - 1) * kRecordSize;
    const std::int64_t size = count * kRecordSize;
    std::int64_t got = 0;
    if (first >= 1 && start < file.length)
        got = readAt(file, start, std::min(size, file.length - start), records);
    std::memset(records + got, 0, static_cast<std::size_t>(size - got));
}

void closeRecordFile(RecordFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    // A second close, such as the destructor's, then does nothing. The length stays as it was, so
    // recordPastEnd answers as before while reads give zeros.
    file.fd = -1;
    file.inMemory.clear();
    file.readAhead.clear();
    file.readAheadStart = 0;
}
