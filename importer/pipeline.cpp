#include "importer/pipeline.h"

#include <utility>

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
    indexClearAreas(clears);
}

PaintingReport writeImage(RecordFile source, ImageRecord& record, FlatWriter& writer,
                          Diagnostics& diagnostics, const ClearAreas* clears,
                          const WritingSettings& settings) {
    WriterThread thread(writer, record, diagnostics, settings.writerThread);
    PaintingStage<WriterThread> painting(record, diagnostics, settings.painting, clears,
                                         settings.limits.paintStrokes, thread);
    Interpreter<PaintingStage<WriterThread>> interpreter(record, diagnostics, settings.limits,
                                                         painting);
    CommandReader reader;
    reader.open(std::move(source));
    try {
        interpreter.interpretFile(reader);
        painting.finish();
    } catch (...) {
        thread.rethrowWritersFault();
        throw;
    }
    thread.finish(diagnostics);
    return painting.report();
}
