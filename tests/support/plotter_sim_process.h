// plotter-sim run for a test: started on a link path in the test's folder, the
// constructor returning once it has said that it listens.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

// A running plotter-sim; the constructor returns once it has said that it listens.
struct PlotterSim {
    PlotterSim(const TempFolder& folder, const std::vector<std::string>& options,
               const std::string& program = PLOTTER_SIM_PATH)
        : linkPath(folder.file("plotter")) {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> arguments{program, linkPath};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const std::string errors = folder.file("plotter-sim.err");
        pid = ::fork();
        if (pid == 0) {
            ::dup2(output[1], 1);
            const int errorFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errorFd >= 0) ::dup2(errorFd, 2);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(output[1]);
        outputFd = output[0];
        // The ready line, within a few seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (readyLine.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd watch{outputFd, POLLIN, 0};
            if (::poll(&watch, 1, 50) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(outputFd, buffer, sizeof buffer);
            if (n <= 0) break;
            readyLine.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ~PlotterSim() {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(outputFd);
    }
    PlotterSim(const PlotterSim&) = delete;
    PlotterSim& operator=(const PlotterSim&) = delete;

    // The exit status, or -1 when it has not ended within `timeoutMs`.
    int waitForEnd(int timeoutMs = 5000) {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    std::string linkPath;
    pid_t pid = -1;
    int outputFd = -1;
    std::string readyLine;
};
