// A D-code file for kpx from the wheel: each D-code of the flat file gets the aperture
// class, or the drawn circle pad, nearest to its aperture (painting/wheel_match.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "importer/painting/wheel_match.h"
#include "importer/wheel_file.h"
#include "importer/writing/flat_writer.h"

inline constexpr int kDcodeFileEntries = 249;

struct DcodeFilePlan {
    std::array<int, kDcodeFileEntries + 1> kinds{};  // by D-code; 0 for no aperture
    std::vector<std::string> mismatches;             // a line for each D-code off by more than 5 %
};

DcodeFilePlan matchWheel(const FlatWriter& writer, const Wheel& wheel);

// The pad kinds of an existing D-code file, so that the entries of D-codes the flat file
// does not use are kept; a file that does not exist reads as zeros. Throws FatalError
// when it cannot be read, holds fewer than 249 numbers or one beyond range.
std::array<int, kDcodeFileEntries + 1> loadDcodeFile(const std::string& name);

// 249 numbers, ten to a line separated by commas, CR LF, as D-code files are kept.
std::string dcodeFileText(const std::array<int, kDcodeFileEntries + 1>& kinds);
