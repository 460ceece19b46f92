// The link to the photoplotter: every byte for the plotter goes through
// sendCommand, every answer is read with readNumber.
//
// The device is a serial port (platform/serial_port.h: 2400 baud, 8N1, raw, RTS/CTS,
// held exclusively while kpx runs): KPX_COM1, default /dev/ttyS0, for serialPort 1;
// KPX_COM2, default /dev/ttyS1, for any other value. A pseudo terminal (the
// simulated plotter) is a serial port too; anything else that opens for reading and
// writing is used as a plain byte stream.
//
// Bytes are queued and written in bulk when the device can take them: when 4096
// bytes have collected, before an answer is read (the plotter answers only what it
// has received), on flushLink and at the close. A byte that the device does not take
// within the byte time-out (60000 ms), or whose write fails, is dropped and sending
// goes on with the next: a plot is never stopped by the link. A link whose other end
// is gone thus drops everything quickly, one byte after the other. Dropped bytes are
// counted, so kpx can say so when it ends instead of reporting a spoiled film as a
// good one, and so are the bytes the device took. An answer that does not come within the answer
// time-out (60000 ms) ends the program with an error naming the device.
//
// KPX_LINK_TIMEOUT_MS, when set to a positive whole number, replaces both 60000 ms
// time-outs. It is meant for tests, which must not wait a minute for a byte; at the
// plotter it stays unset.
//
// Before the link waits for the device (an answer, or a plotter that takes nothing
// for now) it calls `beforeWait`, with which kpx shows its screen: the operator sees
// what the plotter is waited for, not a screen of some moments before.
//
// An ending signal held back during a plot (platform/ending_signals.h) is acted on at
// the link's next command boundary or wait: sendCommand, a flush under way (once the
// command being written has gone out whole) and the wait for an answer throw
// EndingSignal, and the plot then closes the link with closePlotterLinkAfterSignal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_port.h"

struct PlotterLink {
    PlotterLink() = default;
    PlotterLink(PlotterLink&& other) noexcept;
    PlotterLink& operator=(PlotterLink&& other) noexcept;
    ~PlotterLink();  // closes the device (see closePlotterLink)

    SerialPort port;     // no device (fd -1): what is sent is kept in `sent` (tests)
    std::string device;  // the device's name, for the reports
    int byteTimeoutMs = 60000;
    int answerTimeoutMs = 60000;
    std::function<void()> beforeWait;      // may be empty
    std::string queued;                    // sent and not yet written to the device
    std::vector<std::size_t> commandEnds;  // where each text sent ends in `queued`
    std::string sent;                      // with no device: every byte sent
    std::string answers;  // received and not yet read; with no device, the test's answers
    std::int64_t droppedBytes = 0;
    std::int64_t sentBytes = 0;  // bytes the device took (with no device: put in `sent`)
};

// Opens the device that `serialPort` selects: exactly 1 is the first port, any other
// value the second. The time-outs come from KPX_LINK_TIMEOUT_MS when it is set.
// Throws FatalError (kCannotOpen, naming the device) when it cannot be opened, is held
// by another program, or refuses its modes (a pseudo terminal that keeps no line
// speed or handshake setting is accepted).
PlotterLink openPlotterLink(float serialPort);

// The same for a device given by name.
PlotterLink openPlotterDevice(const std::string& device);

// Queues `text` for the plotter, byte for byte, nothing added: one or more whole
// commands. Writes out when the queue is long; the drop rule applies to every byte.
// With no device the bytes go to `sent` at once. Throws EndingSignal, before `text`
// is queued, when an ending signal is pending.
void sendCommand(PlotterLink& link, std::string_view text);

// Writes out everything queued (or drops what the device will not take). When an
// ending signal comes meanwhile, the text being written goes out whole, the rest stays
// queued, and EndingSignal is thrown.
void flushLink(PlotterLink& link);

// The next number of the plotter's answer, read as every number item is (the item rule
// of platform/item_rule.h, the value of gerber/number_item.h): blanks before it skipped,
// its text up to a comma, blank, CR or LF; blanks and one comma or one line end (CR LF,
// LF or CR) after it consumed; an empty field reads as 0. Writes out the queue first,
// since the plotter answers only what it has received.
// A number is complete when its terminator arrives, or when the line stays quiet for
// 200 ms after its text (a plotter that ends its last answer without a line end).
// Throws FatalError (kDeviceNoAnswer, naming the device) when nothing of the answer
// comes within the answer time-out or the line ends first (with no device: when
// `answers` runs out), and (kNumberTooLarge) for a number beyond the float range.
float readNumber(PlotterLink& link);

// Writes out the queue, then closes the serial port: waits (bounded) until the device
// has sent it all, restores the device's modes and closes it. Safe to call twice; never
// throws and never calls beforeWait, as it also runs on the way out of an error.
void closePlotterLink(PlotterLink& link);

// The end of a plot stopped by an ending signal: the commands still queued, none of
// them begun, are dropped, the shutter is closed ("PU;") and the link closed as above.
void closePlotterLinkAfterSignal(PlotterLink& link);
