#include "plot/plotter_link.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "gerber/number_item.h"
#include "platform/ending_signals.h"
#include "platform/error_report.h"
#include "platform/item_rule.h"
#include "platform/serial_port.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFullTimeoutMs = 60000;
constexpr std::size_t kQueueLimit = 4096;
// A plotter answers a whole line at once; digits followed by this much silence are
// taken as a complete number even without their comma or line end.
constexpr int kQuietMs = 200;
// The longest answer item taken, its blanks and line end included: "OC;" and "OD;"
// answer a few short numbers, so more than this is a device that is no plotter.
constexpr std::size_t kAnswerLimit = 64;

const char* const kOpenStep = "opening the plotter link";
const char* const kAnswerStep = "reading the plotter's answer";

// Rounded up, so that a wait of this many milliseconds reaches the deadline.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

int linkTimeoutMs() {
    const char* text = std::getenv("KPX_LINK_TIMEOUT_MS");
    if (text == nullptr) return kFullTimeoutMs;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > INT_MAX) return kFullTimeoutMs;
    return static_cast<int>(value);
}

// The waits of the link: the screen shown before each, an ending signal ending them.
SerialWaits linkWaits(const PlotterLink& link) {
    return SerialWaits{link.beforeWait, endingSignalPending};
}

// Writes out the queue; true when all of it went. When `waits` stop the write (an
// ending signal), the text being written still goes out whole, since the plotter must
// not be left inside a command, and the texts after it stay queued.
bool writeQueue(PlotterLink& link, const SerialWaits& waits) {
    if (link.queued.empty()) return true;
    if (link.port.fd < 0) {
        link.sent += link.queued;
        link.sentBytes += static_cast<std::int64_t>(link.queued.size());
        link.queued.clear();
        link.commandEnds.clear();
        return true;
    }
    const std::int64_t droppedBefore = link.droppedBytes;
    const SerialWrite write = writeSerialBytes(link.port, link.queued, link.byteTimeoutMs, waits);
    link.droppedBytes += write.dropped;
    const bool whole = write.done == link.queued.size();
    std::size_t end = link.queued.size();
    if (!whole) {
        const auto textEnd =
            std::lower_bound(link.commandEnds.begin(), link.commandEnds.end(), write.done);
        if (textEnd != link.commandEnds.end()) end = *textEnd;
        const std::string_view rest(link.queued.data() + write.done, end - write.done);
        link.droppedBytes += writeSerialBytes(link.port, rest, link.byteTimeoutMs);
    }
    link.sentBytes += static_cast<std::int64_t>(end) - (link.droppedBytes - droppedBefore);
    link.queued.erase(0, end);
    std::erase_if(link.commandEnds, [end](std::size_t at) { return at <= end; });
    for (std::size_t& at : link.commandEnds)
        at -= end;
    return whole;
}

// Moves what the device has sent into `answers`: true when bytes came within
// `waitMs`, false when the line stayed quiet. `ended` is set when nothing more can
// come (no device, end of input, the other end gone), with the system's reason.
bool receive(PlotterLink& link, int waitMs, bool& ended, std::string& reason) {
    SerialReceipt receipt = receiveSerialBytes(link.port, waitMs, link.answers, linkWaits(link));
    if (receipt.stopped) throwIfEndingSignal();
    ended = receipt.ended;
    reason = std::move(receipt.reason);
    return receipt.received;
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

}  // namespace

PlotterLink::PlotterLink(PlotterLink&& other) noexcept {
    *this = std::move(other);
}

PlotterLink& PlotterLink::operator=(PlotterLink&& other) noexcept {
    if (this == &other) return *this;
    closePlotterLink(*this);
    port = std::move(other.port);
    device = std::move(other.device);
    byteTimeoutMs = other.byteTimeoutMs;
    answerTimeoutMs = other.answerTimeoutMs;
    beforeWait = std::move(other.beforeWait);
    queued = std::move(other.queued);
    commandEnds = std::move(other.commandEnds);
    sent = std::move(other.sent);
    answers = std::move(other.answers);
    droppedBytes = other.droppedBytes;
    sentBytes = other.sentBytes;
    other.queued.clear();
    other.commandEnds.clear();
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
    link.port = openSerialPort(device, kOpenStep);
    return link;
}

void sendCommand(PlotterLink& link, std::string_view text) {
    // Between two commands: where a plot stopped by a signal leaves the plotter.
    throwIfEndingSignal();
    if (link.port.fd < 0) {
        link.sent.append(text);
        link.sentBytes += static_cast<std::int64_t>(text.size());
        return;
    }
    link.queued.append(text);
    link.commandEnds.push_back(link.queued.size());
    if (link.queued.size() >= kQueueLimit) flushLink(link);
}

void flushLink(PlotterLink& link) {
    if (!writeQueue(link, linkWaits(link))) throwIfEndingSignal();
}

float readNumber(PlotterLink& link) {
    flushLink(link);
    // The answer's bytes for the item rule, as they come over the line. Until the
    // number's text begins the plotter has the whole answer time; after that a short
    // silence ends the input, which completes the number.
    // A plotter's answer is a short line that comes at once: bytes without end (a
    // device that is no plotter, /dev/zero) or a trickle that never completes are no
    // answer, and must neither fill the memory nor hold the job past the answer time.
    struct AnswerBytes {
        PlotterLink& link;
        Clock::time_point deadline;
        std::size_t at = 0;
        bool started = false;
        bool begun = false;  // a byte of the answer has come; the deadline is from it

        int peek() {
            if (at > kAnswerLimit) {
                throw FatalError(ErrorCode::kDeviceNoAnswer, link.device,
                                 "its answer runs past " + std::to_string(kAnswerLimit) + " bytes",
                                 kAnswerStep);
            }
            if (begun && millisecondsLeft(deadline) == 0) {
                throw FatalError(
                    ErrorCode::kDeviceNoAnswer, link.device,
                    "its answer did not end within " + std::to_string(link.answerTimeoutMs) + " ms",
                    kAnswerStep);
            }
            if (!haveByte(link, at, started, deadline)) return -1;
            if (!begun) {
                begun = true;
                deadline = Clock::now() + std::chrono::milliseconds(link.answerTimeoutMs);
            }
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
    writeQueue(link, SerialWaits{});
    closeSerialPort(link.port);
}

void closePlotterLinkAfterSignal(PlotterLink& link) {
    link.queued.clear();
    link.commandEnds.clear();
    // Whatever the last command was, the shutter is closed before the film is left.
    if (link.port.fd < 0) {
        link.sent += "PU;";
        link.sentBytes += 3;
    } else {
        link.queued = "PU;";
        link.commandEnds.push_back(link.queued.size());
    }
    closePlotterLink(link);
}
