// One run of kxd: the extended Gerber file read (twice with --origin, the first time
// for the image's extent), the flat file and the aperture list written, and the shape
// table and D-code file updated when asked. Nothing replaces an earlier file unless the
// whole conversion succeeded.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "formats/wheel_file.h"
#include "importer/conversion.h"
#include "importer/kxd_options.h"
#include "importer/writing/plot_estimate.h"

// Gives the exit status: 0, or 1 after an error, reported on `errors` as one line.
// Warnings go to `errors` too; what was written, and the layer's advice, to `out`.
int runKxd(const KxdOptions& options, std::ostream& out, std::ostream& errors);

// Runs `work` and gives its exit status; a failure it throws (a conversion's problem, a
// file that cannot be written, memory) is its one line on `errors` and status 1.
int runReporting(const std::function<int()>& work, std::ostream& errors);

// The settings every conversion of the options shares (the paint apertures from the
// options or the wheel, which may be null); the source's name and where warnings go are
// the caller's.
ConversionSettings conversionSettings(const KxdOptions& options, const Wheel* wheel);

// "1 stroke", "1,204 flashes": a count and the word for it.
std::string counted(std::uint64_t count, const char* one, const char* many);

// Reads the wheel of --wheel into `wheel`, when one is given; false after saying on
// `errors` what is wrong with it.
bool readWheelOption(const KxdOptions& options, Wheel& wheel, std::ostream& errors);

// How long kpx takes for the plot, as the operator reads it: "about 1.8 s at 2400 baud:
// 1 stroke, 1 flash".
std::string plotTimeText(const PlotEstimate& plot);
