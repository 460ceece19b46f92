// kxd's stages wired into the readings of a conversion, in one place: the command reader,
// the interpreter, the painting stage, the writer and its thread. The conversion runs
// them (its first reading, its writing reading, and both again when it starts anew
// after a clear object), and so do the tests, so that they run the wiring kxd runs.
#pragma once

#include <vector>

#include "importer/image/image_extent.h"
#include "importer/image/image_record.h"
#include "importer/image/interpreter_state.h"
#include "importer/painting/clear_areas.h"
#include "importer/painting/painting_report.h"
#include "importer/painting/painting_stage.h"
#include "importer/reading/import_diagnostics.h"
#include "importer/writing/flat_writer.h"
#include "platform/record_file.h"

// The first reading: the commands of `source` through an interpreter of its own into
// `clears`, indexed: the clear areas and the image's extent.
void measureImage(RecordFile source, Diagnostics& diagnostics, const ConversionLimits& limits,
                  ClearAreas& clears);

struct WritingSettings {
    PaintingSettings painting;
    ConversionLimits limits;
    bool writerThread = true;  // the writer on a thread of its own, as kxd runs it
};

// The writing reading: the commands of `source` through the interpreter, which fills
// `record`, and the painting stage into `writer`, on the writer's thread. `clears` are
// the first reading's; without them (null) the reading throws ClearContentFound at the
// first object that needs them. Gives what the painting did. Throws ImportError at a
// fault of the file, the writer's if it lies earlier.
PaintingReport writeImage(RecordFile source, ImageRecord& record, FlatWriter& writer,
                          Diagnostics& diagnostics, const ClearAreas* clears,
                          const WritingSettings& settings);

// A drill file's first reading: the sizes its holes and slots use, smallest first, and
// the image's extent.
struct DrillSizes {
    std::vector<double> diameters;  // tenths of a mil
    ImageExtent extent;
};
DrillSizes measureDrillFile(RecordFile source, Diagnostics& diagnostics);

// A drill file's writing reading: the holes and slots of `source` into `writer`, on the
// writer's thread (`writerThread`), its D-codes numbered in the order of `sizes`, which
// are entered in `record` first. Throws ImportError at a fault of the file, the
// writer's if it lies earlier.
void writeDrillImage(RecordFile source, const DrillSizes& sizes, ImageRecord& record,
                     FlatWriter& writer, Diagnostics& diagnostics, bool writerThread);
