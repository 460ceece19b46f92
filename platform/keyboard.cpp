#include "platform/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/error_report.h"
#include "platform/key_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the rest of a sequence may take after its ESC. A terminal sends a key's
// sequence in one write, so its bytes follow within a few milliseconds; an operator
// pressing Escape and then "[" on purpose is far slower.
constexpr std::chrono::milliseconds kSequenceWait{40};

// Bytes of dropped sequences after which a poll gives up for now, so that a flood of
// reports from the terminal cannot hold the caller; the keys after it come next time.
constexpr std::size_t kDroppedPerPoll = 1024;

constexpr std::size_t kReadSize = 256;

// Milliseconds left until `deadline`, rounded up so a wait never spins on zero.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits up to `timeoutMs` (negative: without limit) for the input to have bytes and
// reads what is there into `pending`. The read happens only after poll says there is
// something, so the descriptor stays blocking for everyone who shares it. End of
// input and read faults set `ended`. False when a signal cut the wait short.
bool readAvailable(Keyboard& keyboard, int timeoutMs) {
    if (keyboard.ended) return true;
    pollfd input{keyboard.fd, POLLIN, 0};
    const int ready = poll(&input, 1, timeoutMs);
    if (ready < 0) {
        if (errno == EINTR) return false;
        keyboard.ended = true;
        return true;
    }
    if (ready == 0) return true;
    if ((input.revents & POLLNVAL) != 0) {
        keyboard.ended = true;
        return true;
    }
    char buffer[kReadSize];
    const ssize_t count = read(keyboard.fd, buffer, sizeof buffer);
    if (count > 0) {
        keyboard.pending.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
        keyboard.ended = true;
    } else if (errno == EINTR) {
        return false;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        // EIO from a terminal that has gone away: no key will come from it any more.
        keyboard.ended = true;
    }
    return true;
}

// Decodes the first key of `pending`, waiting up to kSequenceWait for the rest of a
// key that has begun (an ESC that may start a sequence). Sequences that are no key
// are dropped and decoding goes on. kNoKey when `pending` runs dry.
Key decodePending(Keyboard& keyboard) {
    std::size_t droppedBytes = 0;
    for (;;) {
        if (droppedBytes >= kDroppedPerPoll) return kNoKey;
        if (keyboard.pending.empty()) {
            if (keyboard.ended) return kNoKey;
            readAvailable(keyboard, 0);
            if (keyboard.pending.empty()) return kNoKey;
        }
        DecodedKey decoded = decodeKey(keyboard.pending, !keyboard.ended);
        if (decoded.consumed == 0) {
            const Clock::time_point deadline = Clock::now() + kSequenceWait;
            while (decoded.consumed == 0 && !keyboard.ended) {
                const int left = millisecondsUntil(deadline);
                if (left == 0) break;
                const std::size_t before = keyboard.pending.size();
                readAvailable(keyboard, left);
                if (keyboard.pending.size() == before && !keyboard.ended) continue;
                decoded = decodeKey(keyboard.pending, !keyboard.ended);
            }
            if (decoded.consumed == 0) decoded = decodeKey(keyboard.pending, false);
        }
        keyboard.pending.erase(0, decoded.consumed);
        if (!decoded.key.empty()) return decoded.key;
        droppedBytes += decoded.consumed;
    }
}

}  // namespace

Keyboard openKeyboard(int fd) {
    Keyboard keyboard;
    keyboard.fd = fd;
    keyboard.isTerminal = isatty(fd) == 1;
    return keyboard;
}

Key pollKey(Keyboard& keyboard) {
    return decodePending(keyboard);
}

void discardTypedAhead(Keyboard& keyboard) {
    if (!keyboard.isTerminal) return;
    // The keys the terminal holds, and those read already but not taken.
    ::tcflush(keyboard.fd, TCIFLUSH);
    keyboard.pending.clear();
}

Key waitKeyFor(Keyboard& keyboard, int timeoutMs, const std::string& step) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const Key key = decodePending(keyboard);
        if (!key.empty()) return key;
        // Bytes still pending here are what is left after a flood of dropped reports.
        const bool drained = keyboard.pending.empty();
        // A script that has run out of keys ends the program instead of hanging.
        if (drained && keyboard.ended) throw FatalError(ErrorCode::kKeyboardEnded, "", "", step);
        const int left = timeoutMs < 0 ? -1 : millisecondsUntil(deadline);
        if (left == 0) return kNoKey;
        // A signal (a resize) ends the wait early so the caller can redraw.
        if (drained && !readAvailable(keyboard, left)) return kNoKey;
    }
}
