// What the fuzz targets share: an input held as a file that the project's own file
// code opens by name, and the check that turns a broken rule into a finding.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A finding: the rule that failed goes to standard error before libFuzzer records the
// input that broke it.
inline void fuzzCheck(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", rule);
    std::abort();
}

// The fuzz input as a file in memory: nothing touches the disk, and the loaders open
// it by name (path) like any file in the plotter room's folder.
struct MemoryFile {
    MemoryFile(const std::uint8_t* data, std::size_t size) {
        fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
        fuzzCheck(fd >= 0, "memfd_create works (harness)");
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = ::write(fd, data + written, size - written);
            fuzzCheck(n > 0, "the input can be written to the memory file (harness)");
            written += static_cast<std::size_t>(n);
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { ::close(fd); }

    int fd = -1;
    std::string path;
};
