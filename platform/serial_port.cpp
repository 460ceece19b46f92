#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/error_report.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriteSliceMs = 20;
constexpr int kStopSliceMs = 50;
// Time the device gets after the last byte written, on top of 2400 baud for what it holds.
constexpr int kDrainSlackMs = 3000;
constexpr int kBytesPerSecond = 240;

// Rounded up, so that a wait of this many milliseconds reaches the deadline.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

void pause(int milliseconds) {
    ::poll(nullptr, 0, milliseconds);
}

// 2400 baud, 8 data bits, no parity, 1 stop bit, raw, RTS/CTS, carrier ignored; reads
// return what is there, since every wait is done with poll.
termios serialModes(const termios& original) {
    termios modes = original;
    ::cfmakeraw(&modes);
    ::cfsetispeed(&modes, B2400);
    ::cfsetospeed(&modes, B2400);
    modes.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    modes.c_cflag |= CS8 | CRTSCTS | CLOCAL | CREAD;
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Whether the device took the modes that matter for the bytes themselves. A pseudo
// terminal has no line speed or handshake lines, so those two are not checked.
bool modesTaken(const termios& wanted, const termios& taken) {
    const tcflag_t frame = CSIZE | PARENB | CSTOPB;
    const tcflag_t local = ICANON | ECHO | ISIG | IEXTEN;
    const tcflag_t input = ICRNL | INLCR | IGNCR | ISTRIP | IXON;
    return (taken.c_cflag & frame) == (wanted.c_cflag & frame) && (taken.c_lflag & local) == 0 &&
           (taken.c_iflag & input) == 0 && (taken.c_oflag & OPOST) == 0 &&
           taken.c_cc[VMIN] == wanted.c_cc[VMIN] && taken.c_cc[VTIME] == wanted.c_cc[VTIME];
}

void setUpTerminal(SerialPort& port, const std::string& step) {
    if (::tcgetattr(port.fd, &port.savedModes) != 0) {
        throw systemError(ErrorCode::kCannotOpen, port.device, errno, step);
    }
    port.isTerminal = true;  // from here on, closing restores the saved modes
    if (::ioctl(port.fd, TIOCEXCL) != 0) {
        throw systemError(ErrorCode::kCannotOpen, port.device, errno, step);
    }
    const termios wanted = serialModes(port.savedModes);
    termios taken{};
    if (::tcsetattr(port.fd, TCSANOW, &wanted) != 0 || ::tcgetattr(port.fd, &taken) != 0) {
        throw systemError(ErrorCode::kCannotOpen, port.device, errno, step);
    }
    if (!modesTaken(wanted, taken)) {
        throw FatalError(ErrorCode::kCannotOpen, port.device,
                         "does not take 8 data bits, no parity, 1 stop bit, raw", step);
    }
}

}  // namespace

SerialPort::SerialPort(SerialPort&& other) noexcept {
    *this = std::move(other);
}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this == &other) return *this;
    closeSerialPort(*this);
    fd = std::exchange(other.fd, -1);
    device = std::move(other.device);
    isTerminal = std::exchange(other.isTerminal, false);
    savedModes = other.savedModes;
    return *this;
}

SerialPort::~SerialPort() {
    closeSerialPort(*this);
}

SerialPort openSerialPort(const std::string& device, const std::string& step) {
    SerialPort port;
    port.device = device;
    port.fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port.fd < 0) throw systemError(ErrorCode::kCannotOpen, device, errno, step);
    if (::flock(port.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            throw FatalError(ErrorCode::kCannotOpen, device, "is in use by another program", step);
        }
        throw systemError(ErrorCode::kCannotOpen, device, errno, step);
    }
    if (::isatty(port.fd)) setUpTerminal(port, step);
    return port;
}

std::int64_t writeSerialBytes(SerialPort& port, std::string_view bytes, int byteTimeoutMs) {
    return writeSerialBytes(port, bytes, byteTimeoutMs, SerialWaits{}).dropped;
}

SerialWrite writeSerialBytes(SerialPort& port, std::string_view bytes, int byteTimeoutMs,
                             const SerialWaits& waits) {
    SerialWrite result;
    std::size_t& done = result.done;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(byteTimeoutMs);
    bool announced = false;
    bool waited = false;
    while (done < bytes.size()) {
        if (waits.stopped && waits.stopped()) break;
        const bool late = millisecondsLeft(deadline) == 0;
        const ssize_t n = ::write(port.fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            deadline = Clock::now() + std::chrono::milliseconds(byteTimeoutMs);
            continue;
        }
        const bool refused = n < 0 && errno != EAGAIN && errno != EINTR;
        if (refused || late) {
            // The byte in front is lost; the rest still goes out.
            ++done;
            ++result.dropped;
            deadline = Clock::now() + std::chrono::milliseconds(byteTimeoutMs);
            continue;
        }
        if (!waited && waits.beforeWait) waits.beforeWait();
        waited = true;
        if (announced) pause(5);  // announced as writable but not taken: do not spin
        // Waited in slices, each followed by a write: a nearly full pseudo terminal
        // takes bytes that its poll does not announce.
        pollfd watch{port.fd, POLLOUT, 0};
        announced = ::poll(&watch, 1, std::min(kWriteSliceMs, millisecondsLeft(deadline))) > 0;
    }
    return result;
}

SerialReceipt receiveSerialBytes(SerialPort& port, int waitMs, std::string& into,
                                 const SerialWaits& waits) {
    SerialReceipt receipt;
    if (port.fd < 0) {
        receipt.ended = true;
        return receipt;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    bool waited = false;
    for (;;) {
        if (waits.stopped && waits.stopped()) {
            receipt.stopped = true;
            return receipt;
        }
        pollfd watch{port.fd, POLLIN, 0};
        int ready = ::poll(&watch, 1, 0);
        if (ready == 0 && millisecondsLeft(deadline) > 0) {
            if (!waited && waits.beforeWait) waits.beforeWait();
            waited = true;
            // In slices when the wait may be stopped: a signal that came just before
            // the poll began does not wake it.
            const int wait = waits.stopped ? std::min(kStopSliceMs, millisecondsLeft(deadline))
                                           : millisecondsLeft(deadline);
            ready = ::poll(&watch, 1, wait);
        }
        if (ready < 0 && errno != EINTR) {
            receipt.reason = std::strerror(errno);
            receipt.ended = true;
            return receipt;
        }
        if (ready > 0) {
            char buffer[512];
            const ssize_t got = ::read(port.fd, buffer, sizeof buffer);
            if (got > 0) {
                into.append(buffer, static_cast<std::size_t>(got));
                receipt.received = true;
                return receipt;
            }
            const bool hungUp = (watch.revents & (POLLHUP | POLLERR)) != 0;
            if (got < 0 && errno != EAGAIN && errno != EINTR) {
                receipt.reason = std::strerror(errno);
                receipt.ended = true;
                return receipt;
            }
            // A terminal read with nothing waiting returns 0; only a plain file or a
            // hung-up line has really ended.
            if (got == 0 && (hungUp || !port.isTerminal)) {
                receipt.reason = hungUp ? "the line was hung up" : "end of input";
                receipt.ended = true;
                return receipt;
            }
        }
        if (millisecondsLeft(deadline) == 0) return receipt;
    }
}

void drainSerialPort(SerialPort& port) {
    if (port.fd < 0 || !port.isTerminal) return;
    // tcdrain would wait as long as the device holds back, even for ever with the
    // handshake held off; this waits for the output queue to empty, within reason.
    int pending = 0;
    if (::ioctl(port.fd, TIOCOUTQ, &pending) != 0 || pending <= 0) return;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(kDrainSlackMs + pending * 1000 / kBytesPerSecond);
    while (::ioctl(port.fd, TIOCOUTQ, &pending) == 0 && pending > 0 &&
           millisecondsLeft(deadline) > 0) {
        pause(10);
    }
}

void closeSerialPort(SerialPort& port) {
    if (port.fd < 0) return;
    if (port.isTerminal) {
        // The device still holds what was written; closing now could cut off its end.
        drainSerialPort(port);
        ::ioctl(port.fd, TIOCNXCL);
        ::tcsetattr(port.fd, TCSANOW, &port.savedModes);
        port.isTerminal = false;
    }
    ::close(port.fd);
    port.fd = -1;
}
