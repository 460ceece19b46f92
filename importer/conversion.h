// One conversion of an extended Gerber file into the flat file's text: the readings,
// the interpreter, the painting and the writer, kept together so that the lists can be
// made from them afterwards.
//
// The file is read once when that is enough. A first reading, for the image's extent
// and the clear objects, comes before the writing one with --origin, and when the file
// has objects of clear polarity or a negative image: the writing reading then stops at
// the first such object, and the conversion starts again with the first reading.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "importer/image/image_record.h"
#include "importer/image/interpreter_state.h"
#include "importer/painting/clear_areas.h"
#include "importer/painting/painting_report.h"
#include "importer/reading/import_diagnostics.h"
#include "formats/wheel_file.h"
#include "importer/writing/flat_writer.h"
#include "platform/record_file.h"

struct ConversionSettings {
    std::string sourceName;  // as the reports and the header name it
    bool origin = false;
    bool segments = false;
    bool lenient = false;
    double paintWidth = 50;          // tenths of a mil
    std::vector<double> widerPens;  // round paint apertures wider than it, tenths of a mil
    const Wheel* wheel = nullptr;  // --wheel: what it does not hold is painted
    std::ostream* warnings = nullptr;
    ConversionLimits limits;
    bool writerThread = true;  // false: the writer on the interpreter's thread (tests)
};

struct Conversion {
    explicit Conversion(const ConversionSettings& settings);

    Diagnostics diagnostics;
    ImageRecord record;  // of the writing reading: the shapes and what the file tells
    FlatWriter writer;   // its `file` may be set before convert(); otherwise the text stays
    // Called when the conversion starts again: the flat file begins anew. Without it
    // only the text is cleared.
    std::function<void()> restartFile;
    ClearAreas clears;
    PaintingReport painting;  // of the writing reading, for the lists
};

// Reads the source, opened by `openSource` (once or twice), into conversion.writer and
// finishes the flat file. Throws ImportError at a fault of the file, FatalError when it
// cannot be read.
void convert(Conversion& conversion, const std::function<RecordFile()>& openSource,
             const ConversionSettings& settings);
