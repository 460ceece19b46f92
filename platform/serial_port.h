// A serial port: opening and setting up the device, writing to it in bulk, reading
// what it sends, and giving it back as it was. This is the device edge below the
// plotter link (plot/plotter_link.h), which owns what goes over it.
//
// A terminal device is set to 2400 baud, 8 data bits, no parity, 1 stop bit, raw,
// RTS/CTS handshake, carrier ignored, and held exclusively (an advisory lock and
// the terminal's own exclusive mode) until it is closed; its modes from before are
// restored then. A pseudo terminal is a terminal device too. Anything else that
// opens for reading and writing is used as a plain byte stream.
//
// Nothing here ever waits without a bound: the device is non-blocking and every
// wait is done with poll() up to a deadline the caller gives.
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct SerialPort {
    SerialPort() = default;
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    ~SerialPort();  // closes the device (see closeSerialPort)

    int fd = -1;  // -1: no device
    std::string device;
    bool isTerminal = false;
    termios savedModes{};  // the device's modes before they were set, restored at the close
};

// Opens `device` (O_RDWR | O_NONBLOCK | O_NOCTTY), locks it and, when it is a terminal,
// sets it up as above. Throws FatalError (kCannotOpen, naming the device and `step`)
// when it cannot be opened, is held by another program, or refuses its modes (a
// pseudo terminal that keeps no line speed or handshake setting is accepted).
SerialPort openSerialPort(const std::string& device, const std::string& step);

// What a write or a read does besides waiting for the device; both may be empty.
struct SerialWaits {
    // Runs once before the call first waits for the device, so whoever watches (the
    // operator at kpx's screen) sees what is going on while it blocks.
    std::function<void()> beforeWait;
    // Looked at before each write and after each wait, at least every 50 ms while
    // reading; once true, the call returns early.
    std::function<bool()> stopped;
};

// Writes all of `bytes`, in as few writes as the device allows, waiting with poll()
// while it takes nothing. A byte in front that the device does not take within
// `byteTimeoutMs`, or whose write fails, is dropped and writing goes on with the next,
// so a device whose other end is gone drops everything quickly, one byte after the
// other. Returns the number of bytes dropped.
std::int64_t writeSerialBytes(SerialPort& port, std::string_view bytes, int byteTimeoutMs);

// What one write did.
struct SerialWrite {
    std::size_t done = 0;  // bytes of the front that were sent or dropped: all, unless stopped
    std::int64_t dropped = 0;
};

// The same with `waits`: stops early, between two writes, once waits.stopped() is true.
SerialWrite writeSerialBytes(SerialPort& port, std::string_view bytes, int byteTimeoutMs,
                             const SerialWaits& waits);

// What one wait for input brought.
struct SerialReceipt {
    bool received = false;  // bytes were appended
    bool ended = false;     // nothing more can come: end of input, a hung-up line, a failure
    bool stopped = false;   // waits.stopped() cut the wait short
    std::string reason;     // why it ended, in the system's words
};

// Appends to `into` what the device sends within `waitMs`: returns once some bytes
// came, the wait is over with the line quiet, the input has ended, or waits.stopped().
SerialReceipt receiveSerialBytes(SerialPort& port, int waitMs, std::string& into,
                                 const SerialWaits& waits = {});

// Waits until a terminal device has sent everything it holds, bounded by the time
// that takes at 2400 baud plus a few seconds, so a device that never sends cannot
// hold the program.
void drainSerialPort(SerialPort& port);

// Drains the device, restores a terminal's modes, unlocks and closes it. Safe to call
// twice; `device` stays, so a report can still name it.
void closeSerialPort(SerialPort& port);
