// A D-code file for kpx from the wheel: each D-code of the flat file gets the aperture
// class, or the drawn circle pad, nearest to its aperture.
//
// Nearest: among the candidates of the aperture's own shape (round, square or
// rectangle), the one whose sizes differ least, as a share of the aperture's; when the
// wheel holds none of its shape, the nearest of any shape. The circle pads of kinds 20 to
// 24 (diameters 24, 50, 74, 100 and 150 mils, twice the radius kpx draws them with) are
// candidates for round apertures that are only flashed; a stroke needs a class. An
// obround counts as a rectangle, a polygon as round, a macro as the rectangle of its
// extent.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/wheel_file.h"
#include "importer/flat_writer.h"

inline constexpr double kLargestMismatch = 0.05;

struct DcodeFilePlan {
    std::array<int, kHighestDcode + 1> kinds{};  // by D-code; 0 for no aperture
    std::vector<std::string> mismatches;         // a line for each D-code off by more than 5 %
};

DcodeFilePlan matchWheel(const FlatWriter& writer, const Wheel& wheel);

// True when the wheel exposes the shape as it is: a class of its own outline within 5 %
// of its sizes, or for a flash of a round aperture also a drawn circle pad. kxd paints
// what it does not.
bool wheelExposes(const Wheel& wheel, const ApertureShape& shape, bool stroke);
