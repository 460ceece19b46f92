// The photoplotter's command reader: the bytes the driver sends go in, the plotter's
// answers and what it exposes on the film come out. No device is touched here; the
// session (pty_session.h) reads the line and writes the answers, the film writer
// (svg_film.h) draws the elements.
//
// The stream is HP-GL: two-letter mnemonics, numbers separated by commas or blanks,
// each command ended by ";". A label (LB) runs to byte 3, and a ";" right after that
// byte belongs to it. The aperture change is the bytes 7, 7, 7, 7, 1, the
// class as one byte, ";". The head's position is kept in plotter units; the user
// scale set with IP and SC maps the driver's units onto them, mirrored plots and
// aperture offsets included. The window (IW), speed (VS), line type (LT) and mask
// (IM) are understood and change nothing on the film.
//
// Labels are written at the size SI gives (character width and height in
// centimetres, 400 plotter units to the centimetre) in the direction DR gives (run and
// rise as parts of the distance from P1 to P2, so in plotter units).
//
// Exposures with the head standing still are kept back until the command after them:
// that command tells a flash of the plot from a mark of the hole pass (the rule is
// in hpgl_interpreter.cpp). finishHpgl hands over what is still kept back.
//
// Answers: OC and OD give "X,Y,PEN" in user units, OS the status: 1 pen down, 4
// digitised point waiting (from pointDelay after DP until OD reads it), 16 ready for
// data. Each ends with CR LF.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plot/kpx_tables.h"
#include "tools/plotter_sim/film_elements.h"

namespace plotter_sim {

using Clock = std::chrono::steady_clock;

// User units to plotter units: SC x1,x2,y1,y2 maps onto the points P1, P2 of IP.
struct Scaling {
    Point p1{0, 0};
    Point p2{kFilmWidth, kFilmHeight};
    bool on = false;
    double x1 = 0, x2 = 1, y1 = 0, y2 = 1;

    double scaleX() const { return on ? (p2.x - p1.x) / (x2 - x1) : 1; }
    double scaleY() const { return on ? (p2.y - p1.y) / (y2 - y1) : 1; }
    Point toPlotter(Point user) const {
        if (!on) return user;
        return {p1.x + (user.x - x1) * scaleX(), p1.y + (user.y - y1) * scaleY()};
    }
    Point toUser(Point plotter) const {
        if (!on) return plotter;
        return {x1 + (plotter.x - p1.x) / scaleX(), y1 + (plotter.y - p1.y) / scaleY()};
    }
};

// Where the command reader stands between two bytes.
enum class Reading { kMnemonic, kParameters, kLabel, kLabelEnd, kApertureChange };

// Exposures at one point kept back: none, the head still exposing ("PD;" once or
// more), or the pen lifted after them ("PU;") and the next command awaited.
enum class Mark { kNone, kExposing, kPenLifted };

// The plotter as it is switched on: head at the origin, shutter closed, no aperture.
struct Plotter {
    // How long the operator takes to digitise a point after DP.
    std::chrono::milliseconds pointDelay{0};

    // The command being read.
    Reading reading = Reading::kMnemonic;
    std::string mnemonic;
    std::string parameters;  // of the command being read, or the label text
    int changeBytes = 0;     // of an aperture change, read so far
    int changeClass = 0;

    Point head;  // plotter units
    bool penDown = false;
    int apertureClass = 0;
    Scaling scaling;
    double characterWidthCm = 0.187;
    double characterHeightCm = 0.269;
    double run = 1;  // label direction (DR)
    double rise = 0;
    bool pointAsked = false;
    Clock::time_point pointReadyAt;
    Mark mark = Mark::kNone;
    std::vector<Flash> markExposures;  // kept back, in order

    std::size_t commands = 0;       // read whole, understood or not
    std::size_t notUnderstood = 0;  // commands and stray bytes the plotter ignored
};

// What the plotter did with the bytes given to interpretHpgl.
struct PlotterOutput {
    std::vector<std::string> answers;  // each one write to the line, in order
    std::vector<FilmElement> film;     // in the order exposed
};

// Reads `bytes`, the next part of the stream (a command may run on into the next
// part), which arrived at `now`, and appends the answers and film elements to
// `output`.
void interpretHpgl(Plotter& plotter, std::string_view bytes, Clock::time_point now,
                   PlotterOutput& output);

// The stream has ended (the driver closed the link): appends the exposures still kept
// back, as flashes of the plot, to `output`.
void finishHpgl(Plotter& plotter, PlotterOutput& output);

}  // namespace plotter_sim
