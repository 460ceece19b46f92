#include "importer/conversion.h"

#include <cmath>

#include "gerber/file_start.h"
#include "importer/image/image_extent.h"
#include "importer/pipeline.h"

namespace {

void wireWriter(Conversion& conversion) {
    conversion.writer.shapes = &conversion.record.shapes;
    conversion.writer.facts = &conversion.record.facts;
}

// How far --origin moves the image: its lower left corner to 0,0. A corner too far out
// for any flat file is not moved: its coordinates are reported as they come.
long long originShift(double corner) {
    return std::fabs(corner) < 1e12 ? -static_cast<long long>(std::floor(corner)) : 0LL;
}

// The first reading: the image's extent and the clear areas.
void measure(Conversion& conversion, const std::function<RecordFile()>& openSource,
             const ConversionSettings& settings) {
    conversion.clears = ClearAreas{};
    measureImage(openSource(), conversion.diagnostics, settings.limits, conversion.clears);
    if (settings.origin) {
        const auto shift = originShift;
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
    WritingSettings writing;
    writing.painting.pens = {{PenShape::kRound, settings.paintWidth, settings.paintWidth}};
    for (const double width : settings.widerPens)
        writing.painting.pens.push_back({PenShape::kRound, width, width});
    // The wheel's square and rectangular apertures flash and stroke what they fit whole.
    if (settings.wheel != nullptr && !settings.segments) {
        for (const WheelAperture& aperture : *settings.wheel) {
            if (aperture.holePass) continue;
            if (aperture.shape == WheelShape::kSquare)
                writing.painting.pens.push_back(
                    {PenShape::kSquare, aperture.xSize * 10, aperture.xSize * 10});
            else if (aperture.shape == WheelShape::kRectangle)
                writing.painting.pens.push_back(
                    {PenShape::kRectangle, aperture.xSize * 10, aperture.ySize * 10});
        }
    }
    writing.painting.wheel = settings.wheel;
    writing.painting.forKtx = settings.segments;
    writing.limits = settings.limits;
    writing.writerThread = settings.writerThread;
    conversion.painting =
        writeImage(openSource(), conversion.record, conversion.writer, conversion.diagnostics,
                   measured ? &conversion.clears : nullptr, writing);
}

// The conversion begins again: what the stopped reading wrote goes, and the warnings it
// gave are not given again (the first reading counts them anew).
void restart(Conversion& conversion) {
    FlatWriter& old = conversion.writer;
    FlatWriter fresh;
    fresh.diagnostics = &conversion.diagnostics;
    fresh.file = old.file;
    fresh.sourceName = old.sourceName;
    fresh.segments = old.segments;
    fresh.ktxShapes = old.ktxShapes;
    if (old.plot != nullptr) fresh.plot = startStreamedPlot();
    conversion.writer = std::move(fresh);
    if (conversion.restartFile) conversion.restartFile();
    for (auto& [kind, repeats] : conversion.diagnostics.warned)
        repeats.count = 0;
    conversion.diagnostics.warnings = 0;
    conversion.record = ImageRecord{};
    wireWriter(conversion);
}

// A drill file: read once for its sizes (its D-codes follow them, smallest first) and
// its extent, and again into the flat file. It has nothing to paint: every hole is a
// round flash, every slot a round stroke.
void convertDrillFile(Conversion& conversion, const std::function<RecordFile()>& openSource,
                      const ConversionSettings& settings) {
    const DrillSizes sizes = measureDrillFile(openSource(), conversion.diagnostics);
    if (settings.origin && sizes.extent.any) {
        conversion.writer.shiftX = originShift(sizes.extent.box.minX);
        conversion.writer.shiftY = originShift(sizes.extent.box.minY);
    }
    conversion.diagnostics.quiet = true;  // the second reading finds the same
    writeDrillImage(openSource(), sizes, conversion.record, conversion.writer,
                    conversion.diagnostics, settings.writerThread);
    finishFlatFile(conversion.writer);
    conversion.diagnostics.quiet = false;
}

}  // namespace

Conversion::Conversion(const ConversionSettings& settings) {
    diagnostics.fileName = settings.sourceName;
    diagnostics.lenient = settings.lenient;
    diagnostics.out = settings.warnings;
    writer.diagnostics = &diagnostics;
    writer.sourceName = settings.sourceName;
    writer.segments = settings.segments;
    // Without a wheel no D-code file is written, so kpx's plot has no pads to wait for:
    // it is counted as the flat file is written.
    if (settings.wheel == nullptr) writer.plot = startStreamedPlot();
    wireWriter(*this);
}

bool isDrillFile(const std::function<RecordFile()>& openSource) {
    RecordFile file = openSource();
    switch (readFileStart(file).kind) {
        case FileStartKind::kDrillHeader:
        case FileStartKind::kDrillTool:
        case FileStartKind::kDrillHole:
            return true;
        case FileStartKind::kGerber:
        case FileStartKind::kNotGerber:
            break;
    }
    return false;
}

void convert(Conversion& conversion, const std::function<RecordFile()>& openSource,
             const ConversionSettings& settings) {
    if (isDrillFile(openSource)) {
        convertDrillFile(conversion, openSource, settings);
        return;
    }
    bool measured = false;
    if (settings.origin) {
        measure(conversion, openSource, settings);
        measured = true;
        conversion.diagnostics.quiet = true;  // the second reading finds the same
    }
    try {
        write(conversion, openSource, settings, measured);
    } catch (const ClearContentFound&) {
        restart(conversion);
        measure(conversion, openSource, settings);
        conversion.diagnostics.quiet = true;
        write(conversion, openSource, settings, true);
    }
    finishFlatFile(conversion.writer);
    conversion.diagnostics.quiet = false;
}
