#include "formats/dcode_file.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "gerber/number_item.h"
#include "platform/error_report.h"
#include "platform/number_text.h"

std::string dcodeFileName(float dcodeFileNumber) {
    const std::string number = numberText(static_cast<float>(dcodeFileNumber + 100));
    return "D_code." + number.substr(number.size() - 2);
}

DcodeTable readDcodeFile(TextItemReader& reader) {
    DcodeTable kinds{};
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        const std::optional<std::string> item = readNumberItem(reader);
        if (!item) {
            throw FatalError(ErrorCode::kTooFewItems, reader.name,
                             "it holds " + std::to_string(dcode - 1) + " numbers, not " +
                                 std::to_string(kHighestDcode),
                             reader.step);
        }
        const float kind =
            numberItemValue(*item, reader.name, "D-code " + std::to_string(dcode), reader.step);
        // Taken whole here, so that every step that looks at a kind, and every program
        // that keeps one, sees the same kind (0.4 is no aperture, -0.6 a kind that does
        // not exist).
        const float whole = std::nearbyint(kind);
        kinds[static_cast<std::size_t>(dcode)] = whole == 0 ? 0.0f : whole;
    }
    return kinds;
}

DcodeTable loadDcodeFile(const std::string& name, const std::string& step) {
    TextItemReader reader = openTextItems(name, step);
    return readDcodeFile(reader);
}

std::string dcodeFileText(const DcodeTable& kinds) {
    std::string text;
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        // The shortest text that reads back as the same float: the digits of every kind
        // in use, an exponent only where that is shorter ("1e+10").
        char digits[32];
        const std::to_chars_result written =
            std::to_chars(digits, digits + sizeof digits, kinds[static_cast<std::size_t>(dcode)]);
        text.append(digits, written.ptr);
        text += dcode % 10 == 0 || dcode == kHighestDcode ? "\r\n" : ",";
    }
    return text;
}

ReplacementFile writeDcodeFile(const std::string& name, const DcodeTable& kinds) {
    ReplacementFile file = beginReplacement(name, "writing the D-code file");
    writeLines(file, dcodeFileText(kinds));
    return file;
}
