// What a film costs in the plot room's time. The plotter hangs on a serial line of
// 2400 baud, and every byte takes 10 bits on it (start, eight data, stop), so a film
// takes as long as the bytes of its commands take to cross the line; the head's own
// moves and the aperture wheel's turns are not counted. The simulated plotter shows this
// time for what it received, kxd for what kpx will send for the flat file it wrote.
#pragma once

#include <cstdint>
#include <string>

inline constexpr long kPlotRoomBaud = 2400;
inline constexpr int kBitsPerByte = 10;

// The seconds `bytes` take on a line of `baud` (the plot room's by default).
double plotSeconds(double bytes, long baud = kPlotRoomBaud);

// A duration as the operator reads it: tenths of a second below a minute ("42.5 s"),
// whole seconds below an hour ("7 min 14 s"), whole minutes from there ("2 h 5 min").
// Each form is rounded to its last figure, and a value that rounds up into the next form
// is written in that one (59.96 s is "1 min 0 s").
std::string plotDuration(double seconds);

// A count with its thousands separated by commas, as a report to the operator gives
// large ones: "21,968".
std::string countWithCommas(std::uint64_t count);
