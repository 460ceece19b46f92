/*
 * Wires the stages of each reading together and runs them. A Gerber file goes from the command
 * reader through the interpreter to a collector of clear areas or to the painting stage and the
 * writer's thread; a drill file goes through drawDrillFile to a measuring stage or straight to
 * that thread. The measuring readings come first, as their results are arguments of the writing
 * ones, and each reading takes a RecordFile of its own.
 */
#include "importer/pipeline.h"

#include <algorithm>
#include <utility>

#include "importer/image/drill_image.h"
#include "importer/image/interpreter.h"
#include "importer/reading/command_reader.h"
#include "importer/writing/writer_thread.h"

void measureImage(RecordFile source, Diagnostics& diagnostics, const ConversionLimits& limits,
                  ClearAreas& clears) {
    ImageRecord record;
    ClearCollector collector(record, diagnostics, clears);
    Interpreter<ClearCollector> interpreter(record, diagnostics, limits, collector);
    CommandReader reader;
    reader.open(std::move(source));
    interpreter.interpretFile(reader);
    // The index is built once the whole file is read, when no more areas can be added.
    indexClearAreas(clears);
}

PaintingReport writeImage(RecordFile source, ImageRecord& record, FlatWriter& writer,
                          Diagnostics& diagnostics, const ClearAreas* clears,
                          const WritingSettings& settings) {
    // Declared before the stages that feed it, so it is destroyed after them, also when an
    // exception leaves the function.
    WriterThread thread(writer, record, diagnostics, settings.writerThread);
    PaintingStage<WriterThread> painting(record, diagnostics, settings.painting, clears,
                                         settings.limits.paintStrokes, thread);
    Interpreter<PaintingStage<WriterThread>> interpreter(record, diagnostics, settings.limits,
                                                         painting);
    CommandReader reader;
    reader.open(std::move(source));
    try {
        interpreter.interpretFile(reader);
        // Inside the try, so that a fault in the painting's last step is also weighed against the
        // writer's.
        painting.finish();
    } catch (...) {
        // This throws when the writer's fault is the one to report; when it returns, the reading's
        // own fault goes on unchanged.
        thread.rethrowWritersFault();
        throw;
    }
    thread.finish(diagnostics);
    return painting.report();
}

namespace {

// The first reading's next stage: which shapes drill, and where.
struct DrillMeasure {
    const ImageRecord& record;
    std::vector<bool> used;
    ImageExtent extent;

    void take(const ImageObject& object) {
        const auto shape = static_cast<std::size_t>(object.shape);
        // Shapes are marked by their index in the record, and the list grows on demand: shape 4
        // coming first makes five entries, the first four false. A shape that no object uses stays
        // false or lies beyond the end.
        if (used.size() <= shape) used.resize(shape + 1, false);
        used[shape] = true;
        addObject(extent, record.shapes.shapes[shape].extent, object);
    }
};

}  // namespace

DrillSizes measureDrillFile(RecordFile source, Diagnostics& diagnostics) {
    ImageRecord record;
    DrillMeasure measure{record, {}, {}};
    DrillReader reader;
    reader.open(std::move(source));
    drawDrillFile(reader, record, diagnostics, measure);
    DrillSizes sizes;
    sizes.extent = measure.extent;
    for (std::size_t shape = 0; shape < measure.used.size(); ++shape) {
        if (measure.used[shape]) sizes.diameters.push_back(record.shapes.shapes[shape].xSize);
    }
    std::sort(sizes.diameters.begin(), sizes.diameters.end());
    return sizes;
}

void writeDrillImage(RecordFile source, const DrillSizes& sizes, ImageRecord& record,
                     FlatWriter& writer, Diagnostics& diagnostics, bool writerThread) {
    // The writer is called directly here, before its thread is made, so every size has its number
    // before the first hole is drawn.
    for (const double diameter : sizes.diameters) {
        const int shape = drillShape(record, diameter, 0);
        learnShape(writer, writerShapeOf(record.shapes, shape));
        numberShape(writer, shape, {});
    }
    WriterThread thread(writer, record, diagnostics, writerThread);
    DrillReader reader;
    reader.open(std::move(source));
    try {
        drawDrillFile(reader, record, diagnostics, thread);
    } catch (...) {
        thread.rethrowWritersFault();
        throw;
    }
    thread.finish(diagnostics);
}
