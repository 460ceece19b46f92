// Converting an extended Gerber text (or a drill file's) held in memory, for the importer's tests: the
// flat file's text without its header, the aperture list, the warnings, and the error
// report of a conversion that stopped.
#pragma once

#include <sstream>
#include <string>

#include "importer/conversion.h"
#include "importer/writing/aperture_list.h"
#include "importer/writing/file_function.h"
#include "platform/record_file.h"

struct Converted {
    std::string flat;    // the flat file without its header comments
    std::string header;  // the header comments
    std::string list;    // the aperture list
    std::string warnings;
    std::string error;  // empty when the conversion succeeded
    SourceFacts facts;
};

inline Converted convertText(const std::string& gerber, ConversionSettings settings = {}) {
    if (settings.sourceName.empty()) settings.sourceName = "t.gbr";
    std::ostringstream warnings;
    settings.warnings = &warnings;
    Converted result;
    Conversion conversion(settings);
    try {
        convert(
            conversion, [&] { return recordFileFrom(gerber, settings.sourceName); }, settings);
        reportRepeatedWarnings(conversion.diagnostics);
    } catch (const ImportError& error) {
        result.error = error.what();
    }
    result.warnings = warnings.str();
    if (!result.error.empty()) return result;
    const std::string& text = conversion.writer.text;
    std::size_t body = 0;
    while (text.compare(body, 3, "G04") == 0)
        body = text.find('\n', body) + 1;
    result.header = text.substr(0, body);
    result.flat = text.substr(body);
    result.facts = conversion.record.facts;
    result.list = apertureListText(conversion.writer, conversion.painting, "t.274",
                                   conversion.record.facts.drill
                                       ? drillLayerAdvice()
                                       : layerAdvice(conversion.record.facts.fileFunction));
    return result;
}

// The list's D-code lines alone, without its notes.
inline std::string listRows(const std::string& list) {
    std::istringstream lines(list);
    std::string rows;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') rows += line + "\n";
    }
    return rows;
}
