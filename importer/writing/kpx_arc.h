// An arc of the flat file as kpx plots it. kpx reads the flat file's tenths of a mil as
// whole mils, each number rounded on its own: the head at the arc's start, the end, and
// the offsets I and J to the centre. It sends the plotter the centre it gets from those
// ("AA cx,cy,sweep;"), the sweep from the directions of the start and the end seen from
// that centre, and then a straight move to the end; an arc of a radius under 10 mils is
// that straight move alone. So the arc the film gets can lie off the arc the file means:
// by up to a mil and a half where the centre's rounding and the start's add up, by the
// whole chord where the radius is under 10 mils, and round the whole circle where the
// rounded end lies at or just behind the rounded start (a short arc then plots as a
// full circle). The flat writer asks how far the plotted arc strays before it writes
// one, names the centre (a whole mil, that kpx reads as it is written) with which it
// strays least, and writes straight moves instead where it still strays too far.
#pragma once

#include <limits>

// kpx's direction of a vector, degrees in [0, 360), as it works it out in floats.
float kpxVectorAngle(float dx, float dy);

// kpx's sweep from direction a0 to a1 (degrees): clockwise (G02, arcDirection 0)
// positive, counter-clockwise negative; a clockwise arc that ends where it began is a
// full turn.
float kpxSweep(float arcDirection, float a0, float a1);

// A point of the flat file as kpx reads it: tenths of a mil to whole mils.
float kpxMils(long long tenths);

// What kpx sends for a multi-quadrant (G75) arc from the head at headX, headY to x, y
// (mils as kpx reads them) with centre offsets i, j (mils, each rounded on its own).
struct KpxArc {
    bool asArc = false;  // false: a straight move to the end, the radius under 10 mils
    float centreX = 0, centreY = 0;
    float sweep = 0;  // degrees, positive clockwise
};
KpxArc kpxArc(float headX, float headY, float x, float y, float i, float j, bool clockwise);

// An arc of the flat file as it is meant, in its tenths of a mil: from (x0, y0) to
// (x1, y1) about (cx, cy), turning `sweep` radians the given way. Its radius goes from
// its start's to its end's, which the rounding to tenths can make differ by a little.
struct FlatArc {
    long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double cx = 0, cy = 0;
    double sweep = 0;
    bool clockwise = false;
};

// How far, in mils, the arc `meant` strays when the flat file gives it the centre
// offsets i, j (tenths of a mil from its start): the farthest any point of the path as
// drawn lies from the arc meant, or of the arc meant from the path, both for the path
// that kpx plots (its arc and the straight move to the end) and for the file's own arc
// about the centre it names, as any reader of the file draws it. Once it is beyond
// `enough` it may stop looking and give what it found so far, still beyond `enough`.
double kpxArcStray(const FlatArc& meant, long long i, long long j,
                   double enough = std::numeric_limits<double>::infinity());
