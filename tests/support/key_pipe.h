// Keys for a test: the bytes are written into a pipe whose write end is then closed,
// so a console reading from it sees them and then the end of its input, as a script
// that pipes keys into a program does. With `keepOpen` the write end stays open until
// the end of the test: an operator still at the keyboard who types nothing more.
#pragma once

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/console.h"

struct KeyPipe {
    explicit KeyPipe(const std::string& keys, bool keepOpen = false) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        readFd = fds[0];
        std::size_t done = 0;
        while (done < keys.size()) {
            const ssize_t n = ::write(fds[1], keys.data() + done, keys.size() - done);
            if (n <= 0) throw std::runtime_error("keys do not fit the pipe");
            done += static_cast<std::size_t>(n);
        }
        if (keepOpen) {
            writeFd = fds[1];
        } else {
            ::close(fds[1]);
        }
    }
    ~KeyPipe() {
        ::close(readFd);
        if (writeFd >= 0) ::close(writeFd);
    }
    KeyPipe(const KeyPipe&) = delete;
    KeyPipe& operator=(const KeyPipe&) = delete;

    int readFd = -1;
    int writeFd = -1;
};

// A console that takes its keys from `keys` and draws only into its screen model.
inline void startTestConsole(Console& console, const KeyPipe& keys) {
    startConsole(console, keys.readFd, -1);
}
