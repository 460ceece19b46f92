#include "importer/conversion.h"

#include <cmath>

#include "importer/image/image_extent.h"
#include "importer/reading/command_reader.h"
#include "importer/writing/writer_thread.h"

namespace {

void wireWriter(Conversion& conversion) {
    conversion.writer.shapes = &conversion.interpreter->shapes;
    conversion.writer.facts = &conversion.interpreter->facts;
}

// The first reading: the image's extent and the clear areas.
void measure(Conversion& conversion, const std::function<RecordFile()>& openSource,
             const ConversionSettings& settings) {
    Interpreter measuring(conversion.diagnostics);
    measuring.limits = settings.limits;
    conversion.clears = ClearAreas{};
    ClearCollector collector;
    collector.clears = &conversion.clears;
    collector.interpreter = &measuring;
    measuring.sink.take = [](void* context, const ImageObject& object) {
        ClearCollector& c = *static_cast<ClearCollector*>(context);
        collectObject(c, *c.interpreter, object);
    };
    measuring.sink.context = &collector;
    CommandReader reader;
    openCommands(reader, openSource());
    interpretFile(measuring, reader);
    indexClearAreas(conversion.clears);
    if (settings.origin) {
        // A corner too far out for any flat file is not moved: its coordinates are
        // reported as they come.
        const auto shift = [](double corner) {
            return std::fabs(corner) < 1e12 ? -static_cast<long long>(std::floor(corner)) : 0LL;
        };
        const ImageExtent& extent = conversion.clears.extent;
        // A negative image is painted as a box beyond the image.
        const double margin = conversion.clears.negative ? kNegativeMargin : 0;
        if (extent.any) {
            conversion.writer.shiftX = shift(extent.box.minX - margin);
            conversion.writer.shiftY = shift(extent.box.minY - margin);
        }
    }
}

// The writing reading, through the painting to the writer's thread.
void write(Conversion& conversion, const std::function<RecordFile()>& openSource,
           const ConversionSettings& settings, bool measured) {
    Interpreter& interpreter = *conversion.interpreter;
    WriterThread thread;
    thread.ownThread = true;
    startWriterThread(thread, conversion.writer, conversion.diagnostics);
    PaintingStage& stage = conversion.painting;
    stage = PaintingStage{};
    stage.interpreter = &interpreter;
    stage.paintWidth = settings.paintWidth;
    stage.wheel = settings.wheel;
    stage.forKtx = settings.segments;
    stage.clears = measured ? &conversion.clears : nullptr;
    stage.next = [](void* context, const Interpreter& in, const ImageObject& object) {
        sendObject(*static_cast<WriterThread*>(context), in, object);
    };
    stage.nextContext = &thread;
    interpreter.sink.take = [](void* context, const ImageObject& object) {
        passObject(*static_cast<PaintingStage*>(context), object);
    };
    interpreter.sink.context = &stage;
    CommandReader reader;
    openCommands(reader, openSource());
    try {
        interpretFile(interpreter, reader);
    } catch (...) {
        rethrowWritersFault(thread);
        throw;
    }
    finishWriterThread(thread, conversion.diagnostics);
}

// The conversion begins again: what the stopped reading wrote goes, and the warnings it
// gave are not given again (the first reading counts them anew).
void restart(Conversion& conversion, const ConversionSettings& settings) {
    FlatWriter& old = conversion.writer;
    FlatWriter fresh;
    fresh.diagnostics = &conversion.diagnostics;
    fresh.file = old.file;
    fresh.sourceName = old.sourceName;
    fresh.segments = old.segments;
    fresh.ktxShapes = old.ktxShapes;
    conversion.writer = std::move(fresh);
    if (conversion.restartFile) conversion.restartFile();
    for (auto& [kind, repeats] : conversion.diagnostics.warned)
        repeats.count = 0;
    conversion.diagnostics.warnings = 0;
    conversion.interpreter.emplace(conversion.diagnostics);
    conversion.interpreter->limits = settings.limits;
    wireWriter(conversion);
}

}  // namespace

Conversion::Conversion(const ConversionSettings& settings) {
    diagnostics.fileName = settings.sourceName;
    diagnostics.lenient = settings.lenient;
    diagnostics.out = settings.warnings;
    interpreter.emplace(diagnostics);
    interpreter->limits = settings.limits;
    writer.diagnostics = &diagnostics;
    writer.sourceName = settings.sourceName;
    writer.segments = settings.segments;
    wireWriter(*this);
}

void convert(Conversion& conversion, const std::function<RecordFile()>& openSource,
             const ConversionSettings& settings) {
    bool measured = false;
    if (settings.origin) {
        measure(conversion, openSource, settings);
        measured = true;
        conversion.diagnostics.quiet = true;  // the second reading finds the same
    }
    try {
        write(conversion, openSource, settings, measured);
    } catch (const ClearContentFound&) {
        restart(conversion, settings);
        measure(conversion, openSource, settings);
        conversion.diagnostics.quiet = true;
        write(conversion, openSource, settings, true);
    }
    finishFlatFile(conversion.writer);
    conversion.diagnostics.quiet = false;
}
