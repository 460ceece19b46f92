// What the painting stage did, for the aperture list and kxd's report.
#pragma once

#include <vector>

// How an aperture of the file was painted.
struct PaintedUse {
    long flashes = 0;
    long strokes = 0;
};

struct PaintingTotals {
    long strokes = 0;      // moves of the paint apertures with the shutter open
    long areas = 0;        // objects painted (a region is one)
    long narrowParts = 0;  // exposed by their centre line
    long hairlines = 0;    // thinner than a tenth of the paint aperture, left clear
    long cut = 0;          // objects of standard apertures painted because clear ones cut them
};

// A paint aperture: one of the pens the painting may use.
struct PaintApertureUse {
    double width = 0;  // tenths of a mil; a rectangle's X size
    int shape = -1;    // its shape; -1 while it has painted nothing
    long strokes = 0;  // moves with the shutter open, flashes among them
    double height = 0;     // a square's or rectangle's Y size; 0 for a round one
    bool square = false;   // a square or rectangle, not round
};

struct PaintingReport {
    double paintWidth = 50;           // the paint aperture's, the narrowest, tenths of a mil
    int paintShape = -1;              // its shape; -1 when it painted nothing
    std::vector<PaintApertureUse> apertures;  // by pen, the paint aperture first
    std::vector<PaintedUse> painted;  // by shape
    PaintingTotals totals;
};
