// A plotter at the far end of a pseudo terminal, for tests of what kpx sends.
//
// The test holds the master side; `slavePath` is the device for the plotter link
// (openPlotterDevice, or KPX_COM1 for a whole kpx run). Nothing is read from the
// master unless the test asks, so a test that does not call read() is a plotter that
// has stopped taking data: once the pseudo terminal's buffer is full, the link's
// writes wait and its bytes are dropped. holdOff() is a plotter that holds its
// clear-to-send line off: the link's writes wait at once, whatever the buffer holds,
// until letGo(). closeMaster() is a plotter switched off: every write on the slave
// side fails from then on.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

struct PtyPlotter {
    PtyPlotter() {
        masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (masterFd < 0 || ::grantpt(masterFd) != 0 || ::unlockpt(masterFd) != 0) {
            throw std::runtime_error("cannot create a pseudo terminal");
        }
        slavePath = ::ptsname(masterFd);
        // On the master these modes are the slave's: raw, so that whatever opens the
        // slave sees the bytes as they are, before and after it sets modes of its own.
        termios modes{};
        ::tcgetattr(masterFd, &modes);
        ::cfmakeraw(&modes);
        ::tcsetattr(masterFd, TCSANOW, &modes);
    }
    ~PtyPlotter() { closeMaster(); }
    PtyPlotter(const PtyPlotter&) = delete;
    PtyPlotter& operator=(const PtyPlotter&) = delete;

    // What arrives until `count` bytes have come or `timeoutMs` has passed.
    std::string read(std::size_t count, int timeoutMs = 5000) const {
        std::string got;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd watch{masterFd, POLLIN, 0};
            if (::poll(&watch, 1, 10) <= 0 || (watch.revents & POLLIN) == 0) {
                // No slave open (yet, or any more): poll reports a hang-up at once.
                if ((watch.revents & POLLHUP) != 0) ::poll(nullptr, 0, 5);
                continue;
            }
            char buffer[65536];
            const std::size_t want = std::min(sizeof buffer, count - got.size());
            const ssize_t n = ::read(masterFd, buffer, want);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Everything that arrives until the line has been quiet for `quietMs`.
    std::string readAvailable(int quietMs = 100) const {
        std::string got;
        for (;;) {
            std::string more = read(65536, quietMs);
            if (more.empty()) return got;
            got += more;
        }
    }

    // Sends the plotter's answer to the link.
    void answer(std::string_view bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(masterFd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR) throw std::runtime_error("cannot answer the link");
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }

    // Stops the slave side's output. It takes a descriptor of its own on the slave;
    // a test that does not run as root calls it before the link opens the device,
    // which the link then holds exclusively.
    void holdOff() {
        if (controlFd < 0) controlFd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (controlFd < 0 || ::tcflow(controlFd, TCOOFF) != 0) {
            throw std::runtime_error("cannot hold off the pseudo terminal");
        }
    }

    // Lets the held-off output go on, and gives up the descriptor that holdOff took.
    void letGo() {
        if (controlFd < 0) return;
        ::tcflow(controlFd, TCOON);
        ::close(controlFd);
        controlFd = -1;
    }

    void closeMaster() {
        letGo();
        if (masterFd >= 0) ::close(masterFd);
        masterFd = -1;
    }

    int masterFd = -1;
    int controlFd = -1;  // taken by holdOff()
    std::string slavePath;
};
