#include "platform/serial_port.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/error_report.h"
#include "tests/support/pty_plotter.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_timing.h"

namespace {

const std::string kStep = "opening the plotter link";

TEST(SerialPortTest, WithClearToSendHeldOffEachByteIsDroppedAfterItsWait) {
    PtyPlotter plotter;
    SerialPort port = openSerialPort(plotter.slavePath, kStep);
    plotter.holdOff();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(writeSerialBytes(port, "PD;", 100), 3);
    EXPECT_GE(millisecondsSince(start), 300);  // each byte waited its own time
    EXPECT_LT(millisecondsSince(start), 2000);

    plotter.letGo();
    EXPECT_EQ(writeSerialBytes(port, "PU;PA 0, 0;", 100), 0);
    EXPECT_EQ(plotter.read(11), "PU;PA 0, 0;");
    EXPECT_EQ(plotter.readAvailable(50), "");
}

TEST(SerialPortTest, APlotterThatStopsReadingLosesBytesOnlyWhileItsBufferIsFull) {
    PtyPlotter plotter;
    SerialPort port = openSerialPort(plotter.slavePath, kStep);
    // The plotter reads nothing: fill the line, a short command at a time, until a
    // byte is lost; what was lost is the end of the command being written then.
    std::string taken;
    std::string last;
    std::int64_t dropped = 0;
    for (int k = 0; dropped == 0 && k < 100000; ++k) {
        last.clear();
        for (int b = 0; b < 16; ++b)
            last += static_cast<char>('a' + (k * 16 + b) % 26);
        dropped = writeSerialBytes(port, last, 100);
        if (dropped == 0) taken += last;
    }
    ASSERT_GT(dropped, 0);
    ASSERT_LE(dropped, 16);
    taken += last.substr(0, last.size() - static_cast<std::size_t>(dropped));
    EXPECT_GT(taken.size(), 4096u);

    // The plotter takes data again: everything written from now on arrives.
    EXPECT_EQ(plotter.read(taken.size()), taken);
    EXPECT_EQ(writeSerialBytes(port, "PU;PA 0, 0;", 100), 0);
    EXPECT_EQ(plotter.read(11), "PU;PA 0, 0;");
    EXPECT_EQ(plotter.readAvailable(50), "");
}

TEST(SerialPortTest, TheTerminalIsSetRawAndGivenBackAsItWas) {
    PtyPlotter plotter;
    termios before{};
    ASSERT_EQ(tcgetattr(plotter.masterFd, &before), 0);
    before.c_lflag |= ICANON | ECHO;
    before.c_iflag |= ICRNL;
    before.c_oflag |= OPOST;
    ASSERT_EQ(tcsetattr(plotter.masterFd, TCSANOW, &before), 0);

    SerialPort port = openSerialPort(plotter.slavePath, kStep);
    EXPECT_TRUE(port.isTerminal);
    termios during{};
    ASSERT_EQ(tcgetattr(port.fd, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(during.c_iflag & ICRNL, 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_cc[VMIN], 0);

    closeSerialPort(port);
    closeSerialPort(port);  // a second close does nothing
    EXPECT_EQ(port.fd, -1);
    EXPECT_EQ(port.device, plotter.slavePath);  // still there for a report
    termios after{};
    ASSERT_EQ(tcgetattr(plotter.masterFd, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_EQ(after.c_iflag & ICRNL, static_cast<tcflag_t>(ICRNL));
}

TEST(SerialPortTest, ADeviceThatCannotBeHadStopsTheProgramNamingIt) {
    TempFolder folder;
    const std::string missing = folder.file("ttyS9");
    FatalError error = errorOf([&] { openSerialPort(missing, kStep); });
    EXPECT_EQ(error.code, ErrorCode::kCannotOpen);
    EXPECT_EQ(error.subject, missing);
    EXPECT_EQ(error.reason, "No such file or directory");
    EXPECT_EQ(error.step, kStep);

    PtyPlotter plotter;
    {
        const SerialPort held = openSerialPort(plotter.slavePath, kStep);
        error = errorOf([&] { openSerialPort(plotter.slavePath, kStep); });
        EXPECT_EQ(error.code, ErrorCode::kCannotOpen);
        EXPECT_EQ(error.subject, plotter.slavePath);
    }
    // Once the first holder has let go, the device can be opened again.
    EXPECT_EQ(openSerialPort(plotter.slavePath, kStep).device, plotter.slavePath);
}

TEST(SerialPortTest, ReceivingWaitsUpToItsDeadline) {
    PtyPlotter plotter;
    SerialPort port = openSerialPort(plotter.slavePath, kStep);
    std::string received = "kept";

    // Quiet: the whole wait, and nothing has ended.
    Clock::time_point start = Clock::now();
    SerialReceipt receipt = receiveSerialBytes(port, 150, received);
    EXPECT_FALSE(receipt.received);
    EXPECT_FALSE(receipt.ended);
    EXPECT_GE(millisecondsSince(start), 150);
    EXPECT_LT(millisecondsSince(start), 2000);

    // Bytes that come during the wait end it at once.
    plotter.answer("1250,");
    start = Clock::now();
    receipt = receiveSerialBytes(port, 5000, received);
    EXPECT_TRUE(receipt.received);
    EXPECT_LT(millisecondsSince(start), 2000);
    EXPECT_EQ(received, "kept1250,");

    // The plotter switched off: the input has ended, well before the deadline.
    plotter.closeMaster();
    start = Clock::now();
    receipt = receiveSerialBytes(port, 5000, received);
    EXPECT_FALSE(receipt.received);
    EXPECT_TRUE(receipt.ended);
    EXPECT_NE(receipt.reason, "");
    EXPECT_LT(millisecondsSince(start), 2000);

    // No device: nothing can come.
    SerialPort none;
    EXPECT_TRUE(receiveSerialBytes(none, 5000, received).ended);
    EXPECT_EQ(received, "kept1250,");
}

TEST(SerialPortTest, ADeviceThatIsNoTerminalIsAPlainByteStream) {
    TempFolder folder;
    const std::string device = folder.write("plotter.io", "0,0,0\r\n");
    {
        SerialPort port = openSerialPort(device, kStep);
        EXPECT_FALSE(port.isTerminal);
        std::string received;
        EXPECT_TRUE(receiveSerialBytes(port, 1000, received).received);
        EXPECT_EQ(received, "0,0,0\r\n");
        const SerialReceipt end = receiveSerialBytes(port, 1000, received);
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.reason, "end of input");
        EXPECT_EQ(writeSerialBytes(port, "DF;IN;", 100), 0);
    }
    EXPECT_EQ(folder.read("plotter.io"), "0,0,0\r\nDF;IN;");
}

// The screen is shown once before a write first waits for the plotter, and not at all
// when it took everything at once; a write stopped part way (an ending signal) says how
// far it got, and exactly that much reaches the plotter.
TEST(SerialPortTest, AWriteShowsTheScreenBeforeItWaitsAndStopsWhenAsked) {
    PtyPlotter plotter;
    SerialPort port = openSerialPort(plotter.slavePath, kStep);
    int shown = 0;
    SerialWaits waits;
    waits.beforeWait = [&] { ++shown; };
    SerialWrite write = writeSerialBytes(port, "PU;PA 0, 0;", 1000, waits);
    EXPECT_EQ(write.done, 11u);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(plotter.read(11), "PU;PA 0, 0;");

    // The plotter reads nothing: the write waits once the line is full, and is stopped
    // 100 ms later, long before a byte would be dropped.
    std::string film;
    for (int n = 0; film.size() < 1000000; ++n)
        film += "PD " + std::to_string(n) + ", " + std::to_string(n) + ";";
    const Clock::time_point start = Clock::now();
    waits.stopped = [&] { return millisecondsSince(start) >= 100; };
    write = writeSerialBytes(port, film, 10000, waits);
    EXPECT_GE(millisecondsSince(start), 100);
    EXPECT_LT(millisecondsSince(start), 2000);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(write.dropped, 0);
    EXPECT_GT(write.done, 0u);
    EXPECT_LT(write.done, film.size());
    EXPECT_TRUE(plotter.readAvailable() == film.substr(0, write.done));
}

TEST(SerialPortTest, AReadShowsTheScreenBeforeItWaitsAndStopsWhenAsked) {
    PtyPlotter plotter;
    SerialPort port = openSerialPort(plotter.slavePath, kStep);
    int shown = 0;
    SerialWaits waits;
    waits.beforeWait = [&] { ++shown; };
    std::string received;

    // An answer already there: no wait, so nothing is shown.
    plotter.answer("16\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(receiveSerialBytes(port, 1000, received, waits).received);
    EXPECT_EQ(shown, 0);

    // None yet: the screen is shown, then the wait goes on until stopped.
    const Clock::time_point start = Clock::now();
    waits.stopped = [&] { return millisecondsSince(start) >= 150; };
    const SerialReceipt receipt = receiveSerialBytes(port, 10000, received, waits);
    EXPECT_TRUE(receipt.stopped);
    EXPECT_FALSE(receipt.received);
    EXPECT_FALSE(receipt.ended);
    EXPECT_EQ(shown, 1);
    EXPECT_GE(millisecondsSince(start), 150);
    EXPECT_LT(millisecondsSince(start), 2000);
    EXPECT_EQ(received, "16\r\n");
}

}  // namespace
