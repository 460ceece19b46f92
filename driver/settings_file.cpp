/*
 * Reads a settings text strictly by position, with one running item number that the reports use to
 * say where the text went wrong. The first fault throws and the values are gathered in a local
 * object, so a caller gets a complete Settings or none.
 */
#include "driver/settings_file.h"

#include <optional>

#include "gerber/number_item.h"
#include "platform/error_report.h"
#include "platform/text_items.h"

namespace {

const std::string kStep = "loading the settings";
// With 19 classes of 7 columns this is 137. Only the report uses it; the reads in readSettings
// decide how much is consumed.
constexpr int kItems = 3 + 1 + kApertureClasses * kApertureColumns;
// A flash is as many pen-downs as its two counts say, and ESC is looked at only between
// blocks: a count past this would hold the shutter open on one pad for hours.
constexpr float kMostExposures = 1000;

// number is the 1-based place of the item asked for, so number - 1 were found: with item 137
// missing, the report says 136.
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
    // Moves on only after the conversion, so a bad number is reported under its own place.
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
    // The title bypasses numberOrFail, so it is counted here; otherwise later reports would be one
    // too low.
    ++number;
    for (int apertureClass = 1; apertureClass <= kApertureClasses; ++apertureClass) {
        for (int column = 1; column <= kApertureColumns; ++column) {
            // Kept because numberOrFail has already moved number on when the limit is checked.
            const int item = number;
            const float value = numberOrFail(reader, name, number);
            const bool count = column == kFirstExposure || column == kSecondExposure;
            // Exactly 1000 still passes.
            if (count && value > kMostExposures) {
                throw FatalError(ErrorCode::kNumberTooLarge, name,
                                 "item " + std::to_string(item) +
                                     ", an exposure count above 1000 (aperture class " +
                                     std::to_string(apertureClass) + ")",
                                 kStep);
            }
            settings.apertureTable[apertureClass][column] = value;
        }
    }
    return settings;
}
