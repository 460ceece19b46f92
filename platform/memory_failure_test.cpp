#include "platform/memory_failure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>
#include <string>

#include "platform/temporary_files.h"
#include "tests/support/temp_folder.h"

namespace {

// An allocation that fails, as operator new meets it: the handler is called. In a child,
// since it ends the process; its report goes to a file.
TEST(MemoryFailureTest, AFailedAllocationReportsRemovesTheTemporariesAndExits) {
    const TempFolder folder;
    const std::string temporary = folder.write(".top.274.XXXXXX", "half a flat file");
    const std::string earlier = folder.write("top.274", "earlier flat file");
    const std::string report = folder.file("report");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        noteTemporary(temporary);
        endOnMemoryFailure("kxd");
        if (std::new_handler failed = std::get_new_handler()) failed();
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(folder.read("report"), "kxd: out of memory (the earlier outputs are kept)\n");
    EXPECT_FALSE(folder.exists(".top.274.XXXXXX"));
    EXPECT_EQ(folder.read("top.274"), "earlier flat file");
}

}  // namespace
