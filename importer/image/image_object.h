// What the interpreter of an extended Gerber file makes of it: the objects of the
// image, one at a time, in the flat file's units (tenths of a mil) and in the image's
// own plane (step and repeat, aperture blocks and the image transformations applied).
// Each stage hands them on to the next by its `take(const ImageObject&)`.
#pragma once

#include "importer/reading/import_diagnostics.h"

struct Point {
    double x = 0;
    double y = 0;
};

enum class ObjectKind : unsigned char {
    kFlash,         // `to` is the flash point
    kLine,          // a stroke from `from` to `to`
    kArc,           // a stroke along a circle about `centre`, `sweep` radians
    kContourStart,  // a region's contour begins at `to`
    kContourLine,   // and goes on straight
    kContourArc,    // or along a circle
    kRegionEnd,     // the region is complete (G37)
};

struct ImageObject {
    ObjectKind kind = ObjectKind::kFlash;
    bool dark = true;        // false for an object of clear polarity (LPC)
    bool clockwise = false;  // for arcs
    int shape = -1;          // in the ShapeTable; -1 for regions
    Point from, to, centre;
    double sweep = 0;  // radians, above 0 (2 pi for a full circle)
    SourcePlace place;
};
