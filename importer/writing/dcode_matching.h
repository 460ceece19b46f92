// A D-code file for kpx from the wheel: each D-code of the flat file gets the aperture
// class, or the circle pad whose disc is, nearest to its aperture, never the class kept
// for the hole pass (painting/wheel_match.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/dcode_file.h"
#include "formats/wheel_file.h"
#include "importer/painting/wheel_match.h"
#include "importer/writing/flat_writer.h"

struct DcodeFilePlan {
    std::array<int, kHighestDcode + 1> kinds{};  // by D-code; 0 for no aperture
    std::vector<std::string> mismatches;         // a line for each D-code off by more than 5 %
};

DcodeFilePlan matchWheel(const FlatWriter& writer, const Wheel& wheel);

// kpx's hole pass marks the holes with the first D-code whose kind is the hole class. When
// the wheel keeps that class for the hole pass and no entry of `kinds` names it, the
// highest entry that is 0 and above every D-code kxd writes (D10 to D99) is given it, so
// the hole pass finds its aperture. Gives that D-code, else 0.
int keepHolePassEntry(DcodeTable& kinds, const Wheel& wheel);
