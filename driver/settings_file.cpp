#include "driver/settings_file.h"

#include <optional>

#include "gerber/number_item.h"
#include "platform/error_report.h"
#include "platform/text_items.h"

namespace {

const std::string kStep = "loading the settings";
constexpr int kItems = 3 + 1 + kApertureClasses * kApertureColumns;

std::string itemOrFail(std::optional<std::string> item, const std::string& name, int number) {
    if (!item) {
        throw FatalError(
            ErrorCode::kTooFewItems, name,
            "it holds " + std::to_string(number - 1) + " items, not " + std::to_string(kItems),
            kStep);
    }
    return *item;
}

float numberOrFail(TextItemReader& reader, const std::string& name, int& number) {
    const std::string text = itemOrFail(readNumberItem(reader), name, number);
    const float value = numberItemValue(text, name, "item " + std::to_string(number), kStep);
    ++number;
    return value;
}

}  // namespace

Settings loadSettings(const std::string& name) {
    TextItemReader reader = openTextItems(name, kStep);
    return readSettings(reader);
}

Settings readSettings(TextItemReader& reader) {
    const std::string& name = reader.name;
    Settings settings;
    int number = 1;
    settings.serialPort = numberOrFail(reader, name, number);
    settings.scaleSpanX = numberOrFail(reader, name, number);
    settings.scaleSpanY = numberOrFail(reader, name, number);
    settings.siteTitle = itemOrFail(readTextItem(reader), name, number);
    ++number;
    for (int apertureClass = 1; apertureClass <= kApertureClasses; ++apertureClass) {
        for (int column = 1; column <= kApertureColumns; ++column) {
            settings.apertureTable[apertureClass][column] = numberOrFail(reader, name, number);
        }
    }
    return settings;
}
