// One conversion of an extended Gerber file into the flat file's text: the reading
// (twice with --origin, the first time for the image's extent), the interpreter and the
// writer, kept together so that the lists can be made from them afterwards.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "importer/flat_writer.h"
#include "importer/gerber_interpreter.h"
#include "importer/import_diagnostics.h"
#include "platform/record_file.h"

struct ConversionSettings {
    std::string sourceName;  // as the reports and the header name it
    bool origin = false;
    bool segments = false;
    bool lenient = false;
    std::ostream* warnings = nullptr;
    Interpreter::Limits limits;
};

struct Conversion {
    explicit Conversion(const ConversionSettings& settings);

    Diagnostics diagnostics;
    Interpreter interpreter;
    FlatWriter writer;  // its `file` may be set before convert(); otherwise the text stays
};

// Reads the source, opened by `openSource` (once, or twice with origin), into
// conversion.writer and finishes the flat file. Throws ImportError at a fault of the
// file, FatalError when it cannot be read.
void convert(Conversion& conversion, const std::function<RecordFile()>& openSource,
             const ConversionSettings& settings);
