// Setting up one plot job: the D-code file of the plot file, the Gerber file opened
// for record access, and a pre-scan that counts arcs, flashes and tracks, finds the
// drawing's extent and records the pads in the flash map, in the "Loading Gerber
// File" window. Nothing is sent to the plotter.
#pragma once

#include <string>

#include "plot/kpx_context.h"

// The step a report names while a plot file is checked and pre-scanned.
inline const std::string kScanStep = "checking the Gerber file";

// For plot file context.currentFile: loads its D-code table, opens its Gerber file
// (left open in context.gerberFile) and pre-scans it into context.prescanStats and
// context.flashMap, which it leaves indexed for the plot pass.
void prepareJob(KpxContext& context);
