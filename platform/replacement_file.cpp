#include "platform/replacement_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/ending_signals.h"
#include "platform/error_report.h"
#include "platform/temporary_files.h"

namespace {

// A file that grows past this is handed to a BackgroundWriter in pieces of this size;
// a smaller one (the settings) is written whole at the commit.
constexpr std::size_t kHandOver = 1024 * 1024;

// The file that a write to `target` must replace: a link is followed to its file.
std::string resolveTarget(const std::string& target) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) != nullptr) return resolved;
    // A dangling link: write the file it names, so the link then finds it.
    std::string linked(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), linked.data(), linked.size());
    if (n <= 0) return target;
    linked.resize(static_cast<std::size_t>(n));
    if (linked.front() == '/') return linked;
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? linked : target.substr(0, slash + 1) + linked;
}

// Creates a private file `prefix` followed by six letters that no file has yet, and
// gives its path. The name is noted for removal before the file exists: between a
// mkstemp and the noting, an ending signal (which any of kxd's threads may take) would
// leave the file behind. Returns -1 with errno set when it cannot be made.
int openNotedTemporary(const std::string& prefix, std::string& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(now.tv_sec) << 30) ^
                              (static_cast<unsigned long long>(::getpid()) << 12) ^
                              reinterpret_cast<std::uintptr_t>(&path);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        path = prefix;
        for (int n = 0; n < 6; ++n) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            path += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
        }
        noteTemporary(path);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        const int error = errno;
        forgetTemporary(path);
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Only a regular file, or a name that does not exist yet, is ever replaced: a device
// node or a FIFO named as the output (directly or through a link) would become a
// regular file, and as root that could be the system's /dev/null.
void requireReplaceable(const std::string& path, const std::string& target,
                        const std::string& step) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return;
    throw FatalError(ErrorCode::kCannotOpen, target, "not a regular file", step);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void writeAll(ReplacementFile& file) {
    std::size_t done = 0;
    while (done < file.pending.size()) {
        const ssize_t n = ::write(file.fd, file.pending.data() + done, file.pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int reason = errno;
            abandonReplacement(file);
            throw systemError(ErrorCode::kCannotWrite, file.target, reason, file.step);
        }
        done += static_cast<std::size_t>(n);
    }
    file.pending.clear();
}

// Stops at a failure of the writer: the earlier file stays, the temporary goes.
void throwOnFailure(ReplacementFile& file, int reason) {
    if (reason == 0) return;
    abandonReplacement(file);
    throw systemError(ErrorCode::kCannotWrite, file.target, reason, file.step);
}

void handOver(ReplacementFile& file) {
    if (!file.writer) file.writer = std::make_unique<BackgroundWriter>(file.fd);
    throwOnFailure(file, file.writer->failure());
    file.writer->hand(file.pending);
    // Room for a piece and the lines that take it past kHandOver, so that a piece does
    // not grow to twice its size.
    file.pending.reserve(kHandOver + kHandOver / 16);
}

}  // namespace

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target(std::move(other.target)),
      finalPath(std::move(other.finalPath)),
      temporaryPath(std::move(other.temporaryPath)),
      step(std::move(other.step)),
      fd(std::exchange(other.fd, -1)),
      pending(std::move(other.pending)),
      writer(std::move(other.writer)) {
    other.temporaryPath.clear();
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
    if (this != &other) {
        abandonReplacement(*this);
        target = std::move(other.target);
        finalPath = std::move(other.finalPath);
        temporaryPath = std::exchange(other.temporaryPath, std::string());
        step = std::move(other.step);
        fd = std::exchange(other.fd, -1);
        pending = std::move(other.pending);
        writer = std::move(other.writer);
    }
    return *this;
}

ReplacementFile::~ReplacementFile() {
    abandonReplacement(*this);
}

ReplacementFile beginReplacement(const std::string& target, const std::string& step) {
    if (target.empty()) throw systemError(ErrorCode::kCannotOpen, target, ENOENT, step);
    ReplacementFile file;
    file.target = target;
    file.step = step;
    file.finalPath = resolveTarget(target);
    struct stat existing {};
    if (::stat(file.finalPath.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        throw systemError(ErrorCode::kCannotOpen, target, EISDIR, step);
    }
    requireReplaceable(file.finalPath, target, step);
    const std::string folder = folderOf(file.finalPath);
    const std::size_t slash = file.finalPath.rfind('/');
    const std::string base =
        slash == std::string::npos ? file.finalPath : file.finalPath.substr(slash + 1);
    std::string path;
    const int fd = openNotedTemporary(folder + "/." + base + ".", path);
    if (fd < 0) throw systemError(ErrorCode::kCannotOpen, target, errno, step);
    file.fd = fd;
    file.temporaryPath = std::move(path);

    // mkstemp makes the file private; give it the mode of the file it replaces, or
    // what a newly created file would get.
    mode_t mode = 0;
    if (::stat(file.finalPath.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    return file;
}

void writeLine(ReplacementFile& file, std::string_view text) {
    file.pending.append(text);
    file.pending.append("\r\n");
    if (file.pending.size() >= kHandOver) handOver(file);
}

void writeLines(ReplacementFile& file, std::string_view lines) {
    file.pending.append(lines);
    if (file.pending.size() >= kHandOver) handOver(file);
}

namespace {

// Writes what is pending, syncs and closes: the file is complete under its temporary
// name, and its target may still be replaced by it.
void completeReplacement(ReplacementFile& file) {
    if (file.writer) {
        handOver(file);
        const int reason = file.writer->finish();
        file.writer.reset();
        throwOnFailure(file, reason);
    } else {
        writeAll(file);
    }
    if (::fsync(file.fd) != 0 || ::close(std::exchange(file.fd, -1)) != 0) {
        const int reason = errno;
        abandonReplacement(file);
        throw systemError(ErrorCode::kCannotWrite, file.target, reason, file.step);
    }
    // Checked again: the name may have been made something else while the file was written.
    try {
        requireReplaceable(file.finalPath, file.target, file.step);
    } catch (const FatalError&) {
        abandonReplacement(file);
        throw;
    }
}

struct CommitStep {
    ReplacementFile* file;
    std::string earlier;  // a second name of the earlier target, or empty
    bool existed;         // the target was there before
    bool renamed = false;
};

// A name in the folder of `path` that no file has yet, for a link to its earlier file.
std::string freeNameBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string pattern = folderOf(path) + "/." +
                          (slash == std::string::npos ? path : path.substr(slash + 1)) +
                          ".earlier.XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {};
    ::close(fd);
    ::unlink(pattern.c_str());
    return pattern;
}

void dropEarlierName(CommitStep& step) {
    if (step.earlier.empty()) return;
    ::unlink(step.earlier.c_str());
    forgetTemporary(step.earlier);
    step.earlier.clear();
}

// A rename failed: the targets replaced so far get their earlier files back (or go,
// when there was none), and every temporary is removed.
void undoRenames(std::vector<CommitStep>& steps) {
    for (CommitStep& step : steps) {
        if (step.renamed && !step.earlier.empty()) {
            if (::rename(step.earlier.c_str(), step.file->finalPath.c_str()) == 0) {
                forgetTemporary(step.earlier);
                step.earlier.clear();
            }
        } else if (step.renamed && !step.existed) {
            ::unlink(step.file->finalPath.c_str());
        }
        dropEarlierName(step);
        abandonReplacement(*step.file);
    }
}

}  // namespace

void commitReplacement(ReplacementFile& file) {
    completeReplacement(file);
    if (::rename(file.temporaryPath.c_str(), file.finalPath.c_str()) != 0) {
        const int reason = errno;
        abandonReplacement(file);
        throw systemError(ErrorCode::kCannotWrite, file.target, reason, file.step);
    }
    forgetTemporary(file.temporaryPath);
    file.temporaryPath.clear();
}

void commitReplacements(std::span<ReplacementFile* const> files) {
    try {
        for (ReplacementFile* file : files)
            completeReplacement(*file);
    } catch (const FatalError&) {
        for (ReplacementFile* file : files)
            abandonReplacement(*file);
        throw;
    }
    // Every name is made before the first rename: nothing between the renames may fail
    // for want of memory.
    std::vector<CommitStep> steps;
    steps.reserve(files.size());
    for (ReplacementFile* file : files) {
        struct stat status {};
        const bool existed = ::stat(file->finalPath.c_str(), &status) == 0;
        steps.push_back({file, existed ? freeNameBeside(file->finalPath) : "", existed});
    }
    {
        // A signal now would leave some targets new and some old: it waits for the end.
        const EndingSignalsHeld held;
        for (CommitStep& step : steps) {
            if (step.earlier.empty()) continue;
            if (::link(step.file->finalPath.c_str(), step.earlier.c_str()) == 0) {
                noteTemporary(step.earlier);
            } else {
                step.earlier.clear();  // no links here: that one cannot be brought back
            }
        }
        for (CommitStep& step : steps) {
            ReplacementFile& file = *step.file;
            if (::rename(file.temporaryPath.c_str(), file.finalPath.c_str()) != 0) {
                const int reason = errno;
                undoRenames(steps);
                throw systemError(ErrorCode::kCannotWrite, file.target, reason, file.step);
            }
            forgetTemporary(file.temporaryPath);
            file.temporaryPath.clear();
            step.renamed = true;
        }
        for (CommitStep& step : steps)
            dropEarlierName(step);
    }
    throwIfEndingSignal();
}

void abandonReplacement(ReplacementFile& file) {
    file.writer.reset();  // waits for a write under way, before the file is closed
    if (file.fd >= 0) ::close(std::exchange(file.fd, -1));
    if (!file.temporaryPath.empty()) {
        ::unlink(file.temporaryPath.c_str());
        forgetTemporary(file.temporaryPath);
    }
    file.temporaryPath.clear();
    file.pending.clear();
}
