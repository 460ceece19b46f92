#include "importer/conversion.h"

#include <cmath>

#include "importer/command_reader.h"
#include "importer/image_extent.h"
#include "importer/writer_thread.h"

Conversion::Conversion(const ConversionSettings& settings) : interpreter(diagnostics) {
    diagnostics.fileName = settings.sourceName;
    diagnostics.lenient = settings.lenient;
    diagnostics.out = settings.warnings;
    writer.diagnostics = &diagnostics;
    writer.shapes = &interpreter.shapes;
    writer.facts = &interpreter.facts;
    writer.sourceName = settings.sourceName;
    writer.segments = settings.segments;
    interpreter.limits = settings.limits;
}

void convert(Conversion& conversion, const std::function<RecordFile()>& openSource,
             const ConversionSettings& settings) {
    Diagnostics& diagnostics = conversion.diagnostics;
    FlatWriter& writer = conversion.writer;
    if (settings.origin) {
        Interpreter measuring(diagnostics);
        measuring.limits = settings.limits;
        ImageExtent extent;
        measuring.sink = [&](const ImageObject& object) {
            addObject(extent, measuring.shapes, object);
        };
        CommandReader reader;
        openCommands(reader, openSource());
        interpretFile(measuring, reader);
        // A corner too far out for any flat file is not moved: its coordinates are
        // reported as they come.
        const auto shift = [](double corner) {
            return std::fabs(corner) < 1e12 ? -static_cast<long long>(std::floor(corner)) : 0LL;
        };
        if (extent.any) {
            writer.shiftX = shift(extent.box.minX);
            writer.shiftY = shift(extent.box.minY);
        }
        diagnostics.quiet = true;  // the second reading finds the same
    }
    Interpreter& interpreter = conversion.interpreter;
    WriterThread thread;
    startWriterThread(thread, writer, diagnostics);
    interpreter.sink = [&](const ImageObject& object) { sendObject(thread, interpreter, object); };
    CommandReader reader;
    openCommands(reader, openSource());
    interpretFile(interpreter, reader);
    finishWriterThread(thread, diagnostics);
    finishFlatFile(writer);
    diagnostics.quiet = false;
}
