// A D-code file for kpx from the wheel: each D-code of the flat file gets the aperture
// class, or the circle pad whose disc is, nearest to its aperture, never the class kept
// for the hole pass (painting/wheel_match.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/wheel_file.h"
#include "importer/painting/wheel_match.h"
#include "importer/writing/flat_writer.h"

struct DcodeFilePlan {
    std::array<int, kHighestDcode + 1> kinds{};  // by D-code; 0 for no aperture
    std::vector<std::string> mismatches;         // a line for each D-code off by more than 5 %
};

DcodeFilePlan matchWheel(const FlatWriter& writer, const Wheel& wheel);
