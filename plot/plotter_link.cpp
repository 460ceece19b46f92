#include "plot/plotter_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gerber/number_item.h"
#include "platform/error_report.h"
#include "platform/item_rule.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFullTimeoutMs = 60000;
constexpr std::size_t kQueueLimit = 4096;
constexpr int kWriteSliceMs = 20;
// A plotter answers a whole line at once; digits followed by this much silence are
// taken as a complete number even without their comma or line end.
constexpr int kQuietMs = 200;
// Time the device gets after kpx's last byte, on top of 2400 baud for what it holds.
constexpr int kDrainSlackMs = 3000;
constexpr int kBytesPerSecond = 240;

const char* const kOpenStep = "opening the plotter link";
const char* const kAnswerStep = "reading the plotter's answer";

// Rounded up, so that a wait of this many milliseconds reaches the deadline.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

void pause(int milliseconds) {
    ::poll(nullptr, 0, milliseconds);
}

int linkTimeoutMs() {
    const char* text = std::getenv("KPX_LINK_TIMEOUT_MS");
    if (text == nullptr) return kFullTimeoutMs;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > INT_MAX) return kFullTimeoutMs;
    return static_cast<int>(value);
}

// 2400 baud, 8 data bits, no parity, 1 stop bit, raw, RTS/CTS, carrier ignored; reads
// return what is there, since every wait is done with poll.
termios plotterModes(const termios& original) {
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

void setUpTerminal(PlotterLink& link) {
    if (::tcgetattr(link.fd, &link.savedModes) != 0) {
        throw systemError(ErrorCode::kCannotOpen, link.device, errno, kOpenStep);
    }
    link.isTerminal = true;  // from here on, closing restores the saved modes
    if (::ioctl(link.fd, TIOCEXCL) != 0) {
        throw systemError(ErrorCode::kCannotOpen, link.device, errno, kOpenStep);
    }
    const termios wanted = plotterModes(link.savedModes);
    termios taken{};
    if (::tcsetattr(link.fd, TCSANOW, &wanted) != 0 || ::tcgetattr(link.fd, &taken) != 0) {
        throw systemError(ErrorCode::kCannotOpen, link.device, errno, kOpenStep);
    }
    if (!modesTaken(wanted, taken)) {
        throw FatalError(ErrorCode::kCannotOpen, link.device,
                         "does not take 8 data bits, no parity, 1 stop bit, raw", kOpenStep);
    }
}

// Moves what the device has sent into `answers`: true when bytes came within
// `waitMs`, false when the line stayed quiet. `ended` is set when nothing more can
// come (no device, end of input, the other end gone), with the system's reason.
bool receive(PlotterLink& link, int waitMs, bool& ended, std::string& reason) {
    if (link.fd < 0) {
        ended = true;
        return false;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        pollfd watch{link.fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, millisecondsLeft(deadline));
        if (ready < 0 && errno != EINTR) {
            reason = std::strerror(errno);
            ended = true;
            return false;
        }
        if (ready > 0) {
            char buffer[512];
            const ssize_t got = ::read(link.fd, buffer, sizeof buffer);
            if (got > 0) {
                link.answers.append(buffer, static_cast<std::size_t>(got));
                return true;
            }
            const bool hungUp = (watch.revents & (POLLHUP | POLLERR)) != 0;
            if (got < 0 && errno != EAGAIN && errno != EINTR) {
                reason = std::strerror(errno);
                ended = true;
                return false;
            }
            // A terminal read with nothing waiting returns 0; only a plain file or a
            // hung-up line has really ended.
            if (got == 0 && (hungUp || !link.isTerminal)) {
                reason = hungUp ? "the line was hung up" : "end of input";
                ended = true;
                return false;
            }
        }
        if (millisecondsLeft(deadline) == 0) return false;
    }
}

// Makes sure `answers` holds a byte at `position`. Before any text of the answer has
// come, it waits up to the answer deadline and then gives up on the plotter; once
// text has come, a short silence or the end of input completes the number.
bool haveByte(PlotterLink& link, std::size_t position, bool started, Clock::time_point deadline) {
    while (link.answers.size() <= position) {
        bool ended = false;
        std::string reason;
        const int waitMs =
            started ? std::min(kQuietMs, millisecondsLeft(deadline)) : millisecondsLeft(deadline);
        if (receive(link, waitMs, ended, reason)) continue;
        if (started) return false;
        if (ended || millisecondsLeft(deadline) == 0) {
            throw FatalError(ErrorCode::kDeviceNoAnswer, link.device, reason, kAnswerStep);
        }
    }
    return true;
}

// Writes the whole queue in as few writes as the device allows. A byte in front that
// waits longer than the byte time-out, or whose write fails, is dropped and counted.
void writeQueue(PlotterLink& link) {
    const std::string& queue = link.queued;
    std::size_t done = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(link.byteTimeoutMs);
    bool announced = false;
    while (done < queue.size()) {
        const bool late = millisecondsLeft(deadline) == 0;
        const ssize_t n = ::write(link.fd, queue.data() + done, queue.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            deadline = Clock::now() + std::chrono::milliseconds(link.byteTimeoutMs);
            continue;
        }
        const bool refused = n < 0 && errno != EAGAIN && errno != EINTR;
        if (refused || late) {
            // The byte in front is lost; the rest of the string still goes out.
            ++done;
            ++link.droppedBytes;
            deadline = Clock::now() + std::chrono::milliseconds(link.byteTimeoutMs);
            continue;
        }
        if (announced) pause(5);  // announced as writable but not taken: do not spin
        // Waited in slices, each followed by a write: a nearly full pseudo terminal
        // takes bytes that its poll does not announce.
        pollfd watch{link.fd, POLLOUT, 0};
        announced = ::poll(&watch, 1, std::min(kWriteSliceMs, millisecondsLeft(deadline))) > 0;
    }
}

}  // namespace

PlotterLink::PlotterLink(PlotterLink&& other) noexcept {
    *this = std::move(other);
}

PlotterLink& PlotterLink::operator=(PlotterLink&& other) noexcept {
    if (this == &other) return *this;
    closePlotterLink(*this);
    fd = std::exchange(other.fd, -1);
    device = std::move(other.device);
    isTerminal = std::exchange(other.isTerminal, false);
    savedModes = other.savedModes;
    byteTimeoutMs = other.byteTimeoutMs;
    answerTimeoutMs = other.answerTimeoutMs;
    queued = std::move(other.queued);
    sent = std::move(other.sent);
    answers = std::move(other.answers);
    droppedBytes = other.droppedBytes;
    other.queued.clear();
    return *this;
}

PlotterLink::~PlotterLink() {
    closePlotterLink(*this);
}

PlotterLink openPlotterLink(float serialPort) {
    const char* name = std::getenv(serialPort == 1 ? "KPX_COM1" : "KPX_COM2");
    if (name == nullptr || *name == '\0') name = serialPort == 1 ? "/dev/ttyS0" : "/dev/ttyS1";
    return openPlotterDevice(name);
}

PlotterLink openPlotterDevice(const std::string& device) {
    PlotterLink link;
    link.device = device;
    link.byteTimeoutMs = linkTimeoutMs();
    link.answerTimeoutMs = link.byteTimeoutMs;
    link.fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (link.fd < 0) throw systemError(ErrorCode::kCannotOpen, device, errno, kOpenStep);
    if (::flock(link.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            throw FatalError(ErrorCode::kCannotOpen, device, "is in use by another program",
                             kOpenStep);
        }
        throw systemError(ErrorCode::kCannotOpen, device, errno, kOpenStep);
    }
    if (::isatty(link.fd)) setUpTerminal(link);
    return link;
}

void sendCommand(PlotterLink& link, std::string_view text) {
    if (link.fd < 0) {
        link.sent.append(text);
        return;
    }
    link.queued.append(text);
    if (link.queued.size() >= kQueueLimit) flushLink(link);
}

void flushLink(PlotterLink& link) {
    if (link.queued.empty()) return;
    if (link.fd < 0) {
        link.sent += link.queued;
    } else {
        writeQueue(link);
    }
    link.queued.clear();
}

float readNumber(PlotterLink& link) {
    flushLink(link);
    // The answer's bytes for the item rule, as they come over the line. Until the
    // number's text begins the plotter has the whole answer time; after that a short
    // silence ends the input, which completes the number.
    struct AnswerBytes {
        PlotterLink& link;
        Clock::time_point deadline;
        std::size_t at = 0;
        bool started = false;

        int peek() {
            if (!haveByte(link, at, started, deadline)) return -1;
            const auto c = static_cast<unsigned char>(link.answers[at]);
            if (c != ' ') started = true;
            return c;
        }
        void take() { ++at; }
    };
    AnswerBytes bytes{link, Clock::now() + std::chrono::milliseconds(link.answerTimeoutMs)};
    // Nothing of the answer in time stops the program in haveByte, so an item always comes.
    const std::string text = takeNumberItem(bytes).value_or("");
    link.answers.erase(0, bytes.at);
    return numberItemValue(text, link.device, "", kAnswerStep);
}

void closePlotterLink(PlotterLink& link) {
    flushLink(link);
    if (link.fd < 0) return;
    if (link.isTerminal) {
        // The device still holds what kpx wrote; closing now could cut off the last
        // commands of the plot, so wait until it has sent them, within reason.
        int pending = 0;
        if (::ioctl(link.fd, TIOCOUTQ, &pending) == 0 && pending > 0) {
            const Clock::time_point deadline =
                Clock::now() +
                std::chrono::milliseconds(kDrainSlackMs + pending * 1000 / kBytesPerSecond);
            while (::ioctl(link.fd, TIOCOUTQ, &pending) == 0 && pending > 0 &&
                   millisecondsLeft(deadline) > 0) {
                pause(10);
            }
        }
        ::ioctl(link.fd, TIOCNXCL);
        ::tcsetattr(link.fd, TCSANOW, &link.savedModes);
        link.isTerminal = false;
    }
    ::close(link.fd);
    link.fd = -1;
}
