#include "importer/kxd_run.h"

#include <new>
#include <optional>
#include <vector>

#include "formats/dcode_file.h"
#include "formats/plot_time.h"
#include "formats/shape_file.h"
#include "formats/wheel_file.h"
#include "importer/conversion.h"
#include "importer/painting/ktx_shapes.h"
#include "importer/writing/aperture_list.h"
#include "importer/writing/dcode_matching.h"
#include "importer/writing/file_function.h"
#include "importer/writing/plot_estimate.h"
#include "platform/error_report.h"
#include "platform/memory_failure.h"
#include "platform/record_file.h"
#include "platform/replacement_file.h"
#include "platform/text_items.h"

namespace {

constexpr const char* kReadStep = "reading the extended Gerber file";

// The paint aperture: as given, else the smallest round aperture the wheel holds for
// drawing (not the hole pass's), else 5 mil.
double paintWidthMils(const KxdOptions& options, const Wheel* wheel) {
    if (options.paintWidth > 0) return options.paintWidth;
    double smallest = 0;
    if (wheel != nullptr) {
        for (const WheelAperture& aperture : *wheel) {
            if (aperture.shape == WheelShape::kRound && !aperture.holePass && aperture.xSize > 0 &&
                (smallest == 0 || aperture.xSize < smallest))
                smallest = aperture.xSize;
        }
    }
    return smallest > 0 ? smallest : 5;
}

// How long kpx will take to plot the flat file: counted as it was written when no D-code
// file goes with it; with the D-code file written from the wheel, read back once it is
// written whole, since a track is pulled back from pads that may come after it. The
// outputs stand by then, so a flat file that cannot be read again costs the line alone.
void reportPlotTime(const FlatWriter& writer, const std::string& flatFile,
                    const DcodeTable* kinds, std::ostream& out, std::ostream& errors) {
    try {
        PlotEstimate plot;
        if (kinds == nullptr && writer.plot != nullptr) {
            plot = finishStreamedPlot(*writer.plot);
        } else {
            RecordFile flat = openRecordFile(flatFile, "estimating the plot time");
            plot = estimatePlot(flat, kinds);
        }
        out << "kxd: plot time " << plotTimeText(plot) << "\n";
    } catch (const FatalError& error) {
        errors << errorReportLine("kxd", error) << " (the outputs are written; no plot time)\n";
    }
}

// The round apertures wider than the paint aperture that paint inside: as given, else
// the wheel's round ones (not the hole pass's), in tenths of a mil. The wheel's square
// ones are left: a square pen's sweep is exact only along its sides.
std::vector<double> widerPens(const KxdOptions& options, const Wheel* wheel, double paintWidth) {
    std::vector<double> widths;
    if (!options.paintWidths.empty()) {
        for (const double width : options.paintWidths) {
            if (width > paintWidth) widths.push_back(width * 10);
        }
        return widths;
    }
    if (wheel == nullptr) return widths;
    for (const WheelAperture& aperture : *wheel) {
        if (aperture.shape == WheelShape::kRound && !aperture.holePass &&
            aperture.xSize > paintWidth)
            widths.push_back(aperture.xSize * 10);
    }
    return widths;
}

}  // namespace

std::string counted(std::uint64_t count, const char* one, const char* many) {
    return countWithCommas(count) + " " + (count == 1 ? one : many);
}

ConversionSettings conversionSettings(const KxdOptions& options, const Wheel* wheel) {
    const double paintWidth = paintWidthMils(options, wheel);
    ConversionSettings settings;
    settings.paintWidth = paintWidth * 10;
    settings.widerPens = widerPens(options, wheel, paintWidth);
    settings.wheel = wheel;
    settings.origin = options.origin;
    settings.segments = options.segments;
    settings.lenient = options.lenient;
    return settings;
}

bool readWheelOption(const KxdOptions& options, Wheel& wheel, std::ostream& errors) {
    if (options.wheel.empty()) return true;
    const std::string problem = loadWheel(options.wheel, wheel);
    if (problem.empty()) return true;
    errors << "kxd: " << problem << "\n";
    return false;
}

std::string plotTimeText(const PlotEstimate& plot) {
    return "about " + plotDuration(plotSeconds(static_cast<double>(plot.bytes))) + " at " +
           std::to_string(kPlotRoomBaud) +
           " baud: " + counted(plot.tracks + plot.arcs, "stroke", "strokes") + ", " +
           counted(plot.flashes, "flash", "flashes");
}

namespace {

int convertFile(const KxdOptions& options, std::ostream& out, std::ostream& errors) {
    Wheel wheel;
    if (!readWheelOption(options, wheel, errors)) return 1;
    ConversionSettings settings =
        conversionSettings(options, options.wheel.empty() ? nullptr : &wheel);
    settings.sourceName = options.input;
    settings.warnings = &errors;
    Conversion conversion(settings);
    DcodeShapes table{};
    if (!options.ktxInf.empty()) {
        // A table that is not there yet is made from 747 zeros.
        std::optional<TextItemReader> items =
            openTextItemsIfThere(options.ktxInf, shapeFileStep("setting the D-code shapes"));
        if (items) table = readShapeFile(*items);
        conversion.writer.ktxShapes = &table;
    }
    ReplacementFile flatFile = beginReplacement(options.flatFile, "writing the flat file");
    conversion.writer.file = &flatFile;
    conversion.restartFile = [&] {
        flatFile = beginReplacement(options.flatFile, "writing the flat file");
    };
    convert(
        conversion, [&] { return openRecordFile(options.input, kReadStep); }, settings);

    const SourceFacts& facts = conversion.record.facts;
    const FlatWriter& writer = conversion.writer;
    const LayerAdvice advice = facts.drill ? drillLayerAdvice() : layerAdvice(facts.fileFunction);
    ReplacementFile list = beginReplacement(options.apertureList, "writing the aperture list");
    writeLines(list, apertureListText(writer, conversion.painting, options.flatFile, advice));

    ReplacementFile shapes;
    if (!options.ktxInf.empty()) {
        for (const int index : writer.codeShapes) {
            const ApertureShape& shape = writer.shapes->shapes[static_cast<std::size_t>(index)];
            table[static_cast<std::size_t>(writer.uses[static_cast<std::size_t>(index)].code)] =
                ktxShapeOf(shape, *writer.shapes);
        }
        shapes = writeShapeFile(options.ktxInf, table);
    }
    ReplacementFile dcodes;
    DcodeFilePlan plan;
    DcodeTable kinds{};
    if (!options.wheel.empty()) {
        plan = matchWheel(writer, wheel);
        // The entries of D-codes the flat file does not use are kept as kpx reads them; a
        // file that is not there yet is made from zeros.
        std::optional<TextItemReader> items =
            openTextItemsIfThere(options.dcodeFile, "keeping the entries of the D-code file");
        if (items) kinds = readDcodeFile(*items);
        for (const int index : writer.codeShapes) {
            const auto code =
                static_cast<std::size_t>(writer.uses[static_cast<std::size_t>(index)].code);
            kinds[code] = static_cast<float>(plan.kinds[code]);
        }
        keepHolePassEntry(kinds, wheel);
        dcodes = writeDcodeFile(options.dcodeFile, kinds);
    }

    // All or none: the flat file with an old list, or a new list with an old D-code
    // file, would plot the wrong apertures without a word.
    std::vector<ReplacementFile*> outputs = {&flatFile, &list};
    if (!options.ktxInf.empty()) outputs.push_back(&shapes);
    if (!options.wheel.empty()) outputs.push_back(&dcodes);
    commitReplacements(outputs);
    reportRepeatedWarnings(conversion.diagnostics);
    for (const std::string& mismatch : plan.mismatches)
        errors << "kxd: " << mismatch << "\n";

    out << "kxd: " << options.flatFile << ": " << writer.blocks << " blocks, "
        << writer.codeShapes.size() << " D-codes";
    out << "; aperture list " << options.apertureList << "\n";
    if (!options.ktxInf.empty()) {
        out << "kxd: " << options.ktxInf << ": sizes and shapes of the " << writer.codeShapes.size()
            << " D-codes set, the other entries kept\n";
    }
    if (!options.wheel.empty()) {
        out << "kxd: " << options.dcodeFile << ": pad kinds from " << options.wheel << ", "
            << plan.mismatches.size() << " D-codes off by more than 5 % or of another shape"
            << (plan.mismatches.empty() ? "" : " (listed on standard error)") << "\n";
    }
    out << "kxd: " << advice.text << "\n";
    const PaintingReport& painting = conversion.painting;
    const std::string apertures = paintAperturesText(writer, painting);
    if (!apertures.empty()) {
        out << "kxd: painted: " << painting.totals.strokes << " strokes with " << apertures << ", "
            << painting.totals.areas << " areas\n";
    }
    reportPlotTime(writer, options.flatFile, options.wheel.empty() ? nullptr : &kinds, out,
                   errors);
    return 0;
}

}  // namespace

int runKxd(const KxdOptions& options, std::ostream& out, std::ostream& errors) {
    return runReporting([&] { return convertFile(options, out, errors); }, errors);
}

int runReporting(const std::function<int()>& work, std::ostream& errors) {
    try {
        return work();
    } catch (const ImportError& error) {
        errors << error.what() << "\n";
    } catch (const FatalError& error) {
        errors << errorReportLine("kxd", error) << "\n";
    } catch (const std::bad_alloc&) {
        // A size too large to ask for at all; an allocation that fails is reported
        // where it fails (memory_failure.h). The outputs' temporaries are gone by now.
        errors << "kxd: " << memoryFailureText() << "\n";
    }
    return 1;
}
