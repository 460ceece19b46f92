// The plotter's end of the line: a pseudo terminal that the driver opens through a
// link, as it would open the serial port of the plotter room.
//
// The pseudo terminal is raw from the start, so the driver's bytes and the answers
// pass unchanged even before the driver sets its own modes. Every byte received is
// recorded, as received, in the capture file; the bytes go to the command reader
// (hpgl_interpreter.h), its answers back to the driver (an answer the driver does not
// take is lost, as on the real line), its exposures to the film (svg_film.h). On a
// paced line the bytes are taken at the line's pace (line_pace.h), and each answer
// goes out as soon as the piece that completes its command has been read.
//
// A session lasts while the driver has the link open; when it closes the link the
// film is finished and a line "plotter-sim: link closed after N bytes, N commands, N
// not understood" goes to standard error. The next session starts with a fresh
// plotter and film.
#pragma once

#include <signal.h>

#include <string>

#include "formats/wheel_file.h"

namespace plotter_sim {

struct Options {
    std::string linkPath;
    std::string capturePath;  // empty: nothing recorded
    std::string svgPath;      // empty: no film drawn
    Wheel wheel{};            // the apertures the film is drawn with; empty: by class
    int pointDelayMs = 0;     // after DP, until the digitised point is ready
    long baud = 0;            // the pace of the line (line_pace.h); 0: unpaced
    bool once = false;        // end after the first session
};

// Creates the pseudo terminal, makes `options.linkPath` a symbolic link to it (an
// earlier link there is replaced, any other file is not), prints "plotter-sim:
// listening on LINK_PATH" on standard output, and serves sessions until the first
// ends (`options.once`) or `stop` is set (a session with data then ends as if the
// link had closed). Removes the link at the end. Throws std::runtime_error, the link
// removed, when the terminal, the link, the capture or the film cannot be made or
// written.
void runPlotterSim(const Options& options, const volatile sig_atomic_t& stop);

}  // namespace plotter_sim
