#include "importer/kxd_run.h"

#include "importer/aperture_list.h"
#include "importer/conversion.h"
#include "importer/dcode_matching.h"
#include "importer/file_function.h"
#include "importer/ktx_shape_file.h"
#include "importer/wheel_file.h"
#include "platform/error_report.h"
#include "platform/record_file.h"
#include "platform/replacement_file.h"

namespace {

constexpr const char* kReadStep = "reading the extended Gerber file";

int convertFile(const KxdOptions& options, std::ostream& out, std::ostream& errors) {
    ConversionSettings settings;
    settings.sourceName = options.input;
    settings.origin = options.origin;
    settings.segments = options.segments;
    settings.lenient = options.lenient;
    settings.warnings = &errors;
    Conversion conversion(settings);
    KtxShapes table{};
    if (!options.ktxInf.empty()) {
        table = loadKtxShapes(options.ktxInf);
        conversion.writer.ktxShapes = &table;
    }
    ReplacementFile flatFile = beginReplacement(options.flatFile, "writing the flat file");
    conversion.writer.file = &flatFile;
    convert(
        conversion, [&] { return openRecordFile(options.input, kReadStep); }, settings);

    const SourceFacts& facts = conversion.interpreter.facts;
    const FlatWriter& writer = conversion.writer;
    const LayerAdvice advice = layerAdvice(facts.fileFunction);
    ReplacementFile list = beginReplacement(options.apertureList, "writing the aperture list");
    writeLines(list, apertureListText(writer, options.flatFile, advice));

    ReplacementFile shapes;
    if (!options.ktxInf.empty()) {
        for (const int index : writer.codeShapes) {
            const ApertureShape& shape = writer.shapes->shapes[static_cast<std::size_t>(index)];
            table[static_cast<std::size_t>(writer.uses[static_cast<std::size_t>(index)].code)] =
                ktxShapeOf(shape, *writer.shapes);
        }
        shapes = beginReplacement(options.ktxInf, "saving the D-code shapes");
        writeLines(shapes, ktxShapesText(table));
    }
    ReplacementFile dcodes;
    DcodeFilePlan plan;
    if (!options.wheel.empty()) {
        Wheel wheel;
        const std::string problem = loadWheel(options.wheel, wheel);
        if (!problem.empty()) {
            errors << "kxd: " << problem << "\n";
            return 1;
        }
        plan = matchWheel(writer, wheel);
        std::array<int, kDcodeFileEntries + 1> kinds = loadDcodeFile(options.dcodeFile);
        for (const int index : writer.codeShapes) {
            const auto code =
                static_cast<std::size_t>(writer.uses[static_cast<std::size_t>(index)].code);
            kinds[code] = plan.kinds[code];
        }
        dcodes = beginReplacement(options.dcodeFile, "writing the D-code file");
        writeLines(dcodes, dcodeFileText(kinds));
    }

    commitReplacement(flatFile);
    commitReplacement(list);
    if (!options.ktxInf.empty()) commitReplacement(shapes);
    if (!options.wheel.empty()) commitReplacement(dcodes);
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
    if (facts.regions > 0 || facts.clearObjects > 0) {
        out << "kxd: not exposed: " << facts.regions << " regions, " << facts.clearObjects
            << " objects of clear polarity (painting comes later)\n";
    }
    return 0;
}

}  // namespace

int runKxd(const KxdOptions& options, std::ostream& out, std::ostream& errors) {
    try {
        return convertFile(options, out, errors);
    } catch (const ImportError& error) {
        errors << error.what() << "\n";
    } catch (const FatalError& error) {
        errors << errorReportLine("kxd", error) << "\n";
    }
    return 1;
}
