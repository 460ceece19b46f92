// The wheel file: what is mounted on the photoplotter's aperture wheel. Each line names
// an aperture class (1 to 19), its shape and its size in mils:
//
//   # class  shape      size   (mils)
//   1        round      5
//   12       square     60
//   14       rectangle  60 30     (X size, then Y size)
//   7        round      30    hole
//
// Blank lines and everything after a "#" are passed over; a class not named is not
// mounted. The word "hole" after class 7's sizes says that the aperture there is kept
// for kpx's hole pass, which always marks the holes with class 7: kxd then gives it to
// no D-code. kxd matches the flat file's D-codes against the wheel; the simulated
// plotter draws each class with it.
#pragma once

#include <array>
#include <string>

enum class WheelShape { kNone, kRound, kSquare, kRectangle };

struct WheelAperture {
    WheelShape shape = WheelShape::kNone;
    double xSize = 0;  // mils
    double ySize = 0;
    bool holePass = false;  // kept for the hole pass: kxd matches nothing to it
};

// The class kpx's hole pass marks the holes with (the pad kind it looks for).
inline constexpr int kHoleClass = 7;

using Wheel = std::array<WheelAperture, 20>;  // by class; entry 0 unused

// Reads the wheel file's text; `name` is used in the problem. Gives an empty text, or
// the problem with its line: "wheel.txt:3: unknown shape "oval"". A wheel file that
// names no class is a problem too.
std::string readWheel(const std::string& text, const std::string& name, Wheel& wheel);

// The same from a file, which must be a regular file. Throws FatalError when it cannot
// be read.
std::string loadWheel(const std::string& name, Wheel& wheel);
