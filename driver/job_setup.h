// Setting up one plot job: the D-code file of the plot file, the Gerber file opened
// for record access, and a pre-scan that counts arcs, flashes and tracks, finds the
// drawing's extent and records the pads in the flash map, in the "Loading Gerber
// File" window. Nothing is sent to the plotter.
#pragma once

#include <string>

#include "platform/text_items.h"
#include "plot/kpx_context.h"

// "D_code." and the last two characters of the text of `dcodeFileNumber` + 100.
std::string dcodeFileName(float dcodeFileNumber);

// Loads D-codes 1..249 from `name` into the table (entry 0 stays 0). Throws
// FatalError when the file cannot be read, holds fewer than 249 numbers or one
// beyond the float range.
void loadDcodeTable(DcodeTable& table, const std::string& name);

// The same from items already open; the reports name reader.name.
void readDcodeTable(DcodeTable& table, TextItemReader& reader);

// For plot file context.currentFile: loads its D-code table, opens its Gerber file
// (left open in context.gerberFile) and pre-scans it into context.prescanStats and
// context.flashMap, which it leaves indexed for the plot pass.
void prepareJob(KpxContext& context);
