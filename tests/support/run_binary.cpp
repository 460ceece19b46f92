/*
 * Starts a program in a child process whose standard streams are pipes, feeds it the keys and
 * gathers both outputs into a BinaryRun. The child sets up descriptors, signals, limits, user,
 * folder and environment before execv, so none of that touches the calling process. The parent
 * closes its copies of the child's pipe ends, because end of file on an output arrives only when
 * no write end is left open. One poll loop then serves all three pipes until both outputs have
 * ended or the deadline passes, and the child is reaped last.
 */
#include "tests/support/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

BinaryRun runBinary(const std::string& path, const std::string& folder, const std::string& keys,
                    const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, int timeoutSeconds,
                    const RunLimits& limits) {
    int input[2], output[2], error[2];
    // Close-on-exec keeps these descriptors out of the program. The copies dup2 makes on 0, 1 and
    // 2 do not carry the flag, so they survive execv.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
        ::pipe2(error, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // As "nobody" the program may not reach the build tree (a clone in a private
    // folder): it runs from a copy in a folder of its own that everyone can read.
    std::string program = path;
    std::string copyFolder;
    // Without root rights dropRoot has no effect, and the program runs from its own path.
    const bool asNobody = limits.dropRoot && ::geteuid() == 0;
    if (asNobody) {
        std::string pattern = "/tmp/kpx-program.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        copyFolder = pattern;
        program = copyFolder + "/" + std::filesystem::path(path).filename().string();
        std::filesystem::copy_file(path, program);
        // mkdtemp makes the folder for its owner alone, so others need read and search rights here
        // before the changed user can reach the copy.
        std::filesystem::permissions(copyFolder, std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::others_read |
                                                  std::filesystem::perms::others_exec);
    }
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (limits.closeStandardInput) {
            ::close(0);
        } else {
            ::dup2(input[0], 0);
        }
        ::dup2(output[1], 1);
        ::dup2(error[1], 2);
        // As a shell starts a program: the signals this test process ignores (consoles
        // started by other tests ignore SIGXFSZ, this function SIGPIPE) have their
        // default action again.
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        if (limits.fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{static_cast<rlim_t>(limits.fileSizeLimit),
                              static_cast<rlim_t>(limits.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
        // The group goes first: after setuid the process would no longer have the right to change
        // it. A failure here shows up as exit status 125, a failed chdir as 126 and a failed execv
        // as 127.
        if (limits.dropRoot && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(125);
        }
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        // putenv keeps the pointer rather than a copy. The strings live until execv, and only the
        // child's environment changes.
        for (const std::string& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    ::close(error[1]);
    ::signal(SIGPIPE, SIG_IGN);

    BinaryRun run;
    std::size_t written = 0;
    int inputFd = input[1];
    // With no keys the program sees end of file on its first read.
    if (keys.empty()) {
        ::close(inputFd);
        inputFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int readFds[2] = {output[0], error[0]};
    std::string* captured[2] = {&run.standardOutput, &run.standardError};
    while (readFds[0] >= 0 || readFds[1] >= 0) {
        // poll skips negative descriptors and leaves their revents at 0, so a closed pipe simply
        // drops out of the set.
        pollfd fds[3] = {{readFds[0], POLLIN, 0}, {readFds[1], POLLIN, 0}, {inputFd, POLLOUT, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        // An interrupted or timed-out poll leaves revents at 0, and the next round works out the
        // remaining time afresh.
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        char buffer[65536];
        for (int n = 0; n < 2; ++n) {
            // A closed write end may be reported as POLLHUP without POLLIN; the read then returns
            // 0 and retires the pipe.
            if (readFds[n] < 0 || (fds[n].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t got = ::read(readFds[n], buffer, sizeof buffer);
            if (got > 0) {
                captured[n]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(readFds[n]);
                readFds[n] = -1;
            }
        }
        if (inputFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n = ::write(inputFd, keys.data() + written, keys.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A failed write, as when the program has closed its input, drops the remaining keys
            // without failing the run.
            if (n < 0 || written == keys.size()) {
                ::close(inputFd);
                inputFd = -1;
            }
        }
    }
    if (inputFd >= 0) ::close(inputFd);
    for (const int fd : readFds) {
        if (fd >= 0) ::close(fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The copy goes only after waitpid, when the program has ended; a failed removal does not
    // spoil the result.
    if (!copyFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(copyFolder, ignored);
    }
    // A program killed at the deadline by SIGKILL (9) gives 128 + 9 = 137.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
