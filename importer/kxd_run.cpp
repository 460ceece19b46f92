#include "importer/kxd_run.h"

#include "importer/aperture_list.h"
#include "importer/conversion.h"
#include "importer/file_function.h"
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
    ReplacementFile flatFile = beginReplacement(options.flatFile, "writing the flat file");
    conversion.writer.file = &flatFile;
    convert(
        conversion, [&] { return openRecordFile(options.input, kReadStep); }, settings);

    const SourceFacts& facts = conversion.interpreter.facts;
    const FlatWriter& writer = conversion.writer;
    const LayerAdvice advice = layerAdvice(facts.fileFunction);
    ReplacementFile list = beginReplacement(options.apertureList, "writing the aperture list");
    writeLines(list, apertureListText(writer, options.flatFile, advice));

    commitReplacement(flatFile);
    commitReplacement(list);
    reportRepeatedWarnings(conversion.diagnostics);

    out << "kxd: " << options.flatFile << ": " << writer.blocks << " blocks, "
        << writer.codeShapes.size() << " D-codes";
    if (!writer.codeShapes.empty()) out << " (D10 to D" << 9 + writer.codeShapes.size() << ")";
    out << "; aperture list " << options.apertureList << "\n";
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
