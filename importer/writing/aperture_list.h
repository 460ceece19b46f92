// The aperture list beside the flat file: per D-code of the flat file the D-codes of
// the source that it stands for, its template and sizes in mils, how many flashes and
// strokes use it, and what kxd did with it. Lines that begin with "#" are notes; every
// other line is one D-code, its fields separated by blanks:
//
//   new source template x_mils y_mils hole_mils vertices rotation flashes strokes done...
//
// "-" stands in a field that the template does not have. A hole is one size, or
// "XxY" for the old rectangular hole. A macro's sizes are the extent of what it exposes.
// The apertures of the source that were painted have no D-code: notes list them, in the
// same fields after "# painted:".
#pragma once

#include <string>

#include "importer/painting/painting_report.h"
#include "importer/writing/file_function.h"
#include "importer/writing/flat_writer.h"

std::string apertureListText(const FlatWriter& writer, const PaintingReport& painting,
                             const std::string& flatName, const LayerAdvice& advice);

// The paint apertures that painted, the paint aperture first: "D12 (5 mil)", or with
// several "D12 (5 mil): 310 strokes, D13 (40 mil): 24 strokes"; empty when none did.
std::string paintAperturesText(const FlatWriter& writer, const PaintingReport& painting);

// The mils of a length in tenths of a mil, to four decimals without trailing zeros.
std::string milsText(double tenthMils);
