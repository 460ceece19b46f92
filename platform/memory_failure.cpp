/*
 * Ends the process from within the failing operator new: the first thread to reach the installed
 * handler cleans up, reports and exits, and others wait.
 */
#include "platform/memory_failure.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>

#include "platform/temporary_files.h"

namespace {

constexpr const char* kText = "out of memory (the earlier outputs are kept)";

std::atomic<const char*> programName{"program"};
std::atomic<int> ending{0};

void writeText(const char* text) {
    std::size_t done = 0;
    const std::size_t size = std::strlen(text);
    while (done < size) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, size - done);
        // A report that cannot be written is given up, so the exit still follows.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Allocates nothing: there is nothing left to allocate from.
[[noreturn]] void onMemoryFailure() {
    // Two threads may fail at once: one report.
    if (ending.exchange(1) == 0) {
        // Done before the report, so a standard error that blocks cannot keep the temporaries.
        removeTemporaries();
        writeText(programName.load());
        writeText(": ");
        writeText(kText);
        writeText("\n");
        ::_exit(1);
    }
    // Returning would make operator new try again; the first thread's exit ends this wait.
    for (;;)
        ::pause();
}

}  // namespace

void endOnMemoryFailure(const char* program) {
    programName.store(program);
    std::set_new_handler(onMemoryFailure);
}

const char* memoryFailureText() {
    return kText;
}
