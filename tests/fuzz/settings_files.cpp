// The same bytes as "kpx.inf", as a D-code file and as "ktx.inf", each loaded by the
// program's own loader and by a plain model of the item rules. A file the loader
// refuses must end in FatalError, with the reason the model gives; anything else that
// escapes (another exception, a crash, a sanitizer report) is a finding. A file it
// takes must give the model's values, none of them infinite or NaN.
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/settings_file.h"
#include "formats/dcode_file.h"
#include "formats/shape_file.h"
#include "gerber/word_parser.h"
#include "platform/console.h"
#include "platform/error_report.h"
#include "tests/fuzz/fuzz_support.h"
#include "translator/ktx_tables.h"

namespace {

// Every item ends after its 255th character.
constexpr std::size_t kCutAt = 255;

// The items of a settings file, read from the bytes in memory one rule at a time.
struct ItemModel {
    std::string_view bytes;
    std::size_t at = 0;

    int peek() const { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : -1; }
    bool lineEnd() const { return peek() == '\r' || peek() == '\n'; }

    void skipBlanks() {
        while (peek() == ' ')
            ++at;
    }
    // CR LF, a lone LF and a lone CR are each one line end.
    void consumeLineEnd() {
        if (peek() == '\r') {
            ++at;
            if (peek() == '\n') ++at;
        } else if (peek() == '\n') {
            ++at;
        }
    }
    void consumeCommaOrLineEnd() {
        if (peek() == ',') {
            ++at;
        } else {
            consumeLineEnd();
        }
    }

    // A number item: up to a comma, a blank or a line end; then blanks and one comma or
    // one line end. An item cut at its 255th character takes nothing after it.
    std::optional<std::string> numberItem() {
        skipBlanks();
        if (peek() < 0) return std::nullopt;
        std::string item;
        while (peek() >= 0 && peek() != ',' && peek() != ' ' && !lineEnd()) {
            item += bytes[at++];
            if (item.size() == kCutAt) return item;
        }
        skipBlanks();
        consumeCommaOrLineEnd();
        return item;
    }

    // A text item: up to a comma or a line end, or in double quotes up to the closing
    // one, after which blanks and one comma or line end go too.
    std::optional<std::string> textItem() {
        skipBlanks();
        if (peek() < 0) return std::nullopt;
        std::string item;
        if (peek() == '"') {
            ++at;
            while (peek() >= 0) {
                if (bytes[at] == '"') {
                    ++at;
                    skipBlanks();
                    consumeCommaOrLineEnd();
                    return item;
                }
                item += bytes[at++];
                if (item.size() == kCutAt) return item;
            }
            return item;
        }
        while (peek() >= 0 && peek() != ',' && !lineEnd()) {
            item += bytes[at++];
            if (item.size() == kCutAt) return item;
        }
        consumeCommaOrLineEnd();
        return item;
    }
};

// What a loader must make of the bytes: the values read, or the reason it refuses.
struct ModelOutcome {
    std::vector<float> numbers;
    std::string text;  // the site title of "kpx.inf"
    std::optional<ErrorCode> refused;
};

// `count` number items after `textAfter` of them a text item (none when it is -1). An
// item n (from 0) whose value `refusedValue(n, value)` says is out of bounds refuses the
// file there as too large.
ModelOutcome modelLoad(std::string_view bytes, int count, int textAfter,
                       const std::function<bool(int, float)>& refusedValue = nullptr) {
    ItemModel items{bytes};
    ModelOutcome outcome;
    for (int n = 0; n < count; ++n) {
        if (n == textAfter) {
            const std::optional<std::string> text = items.textItem();
            if (!text) {
                outcome.refused = ErrorCode::kTooFewItems;
                return outcome;
            }
            outcome.text = *text;
        }
        const std::optional<std::string> item = items.numberItem();
        if (!item) {
            outcome.refused = ErrorCode::kTooFewItems;
            return outcome;
        }
        outcome.numbers.push_back(textToNumber(*item));
        if (std::isinf(outcome.numbers.back()) ||
            (refusedValue && refusedValue(n, outcome.numbers.back()))) {
            outcome.refused = ErrorCode::kNumberTooLarge;
            return outcome;
        }
    }
    return outcome;
}

// Runs a loader; the FatalError code when it refuses the file, nothing when it loads.
// Any other exception goes on to libFuzzer as a finding.
template <typename Load>
std::optional<ErrorCode> refusal(Load load) {
    try {
        load();
    } catch (const FatalError& error) {
        return error.code;
    }
    return std::nullopt;
}

void checkStored(const std::vector<float>& stored, const ModelOutcome& model) {
    fuzzCheck(stored.size() == model.numbers.size(), "a loaded file fills every entry (harness)");
    for (std::size_t n = 0; n < stored.size(); ++n) {
        fuzzCheck(std::isfinite(stored[n]), "a loaded file never stores inf or NaN");
        fuzzCheck(stored[n] == model.numbers[n], "each entry is textToNumber of its item");
    }
}

void checkSettings(const std::string& path, std::string_view bytes) {
    constexpr int kNumbers = 3 + kApertureClasses * kApertureColumns;
    // The two exposure counts of each aperture class are at most 1000.
    const auto exposureTooLarge = [](int n, float value) {
        const int column = n < 3 ? 0 : (n - 3) % kApertureColumns + 1;
        return (column == kFirstExposure || column == kSecondExposure) && value > 1000;
    };
    const ModelOutcome model = modelLoad(bytes, kNumbers, 3, exposureTooLarge);
    Settings settings;
    const std::optional<ErrorCode> refused = refusal([&] { settings = loadSettings(path); });
    fuzzCheck(refused == model.refused,
              "kpx.inf is refused exactly when an item is missing or too large, or an "
              "exposure count is above 1000");
    if (refused) return;
    std::vector<float> stored = {settings.serialPort, settings.scaleSpanX, settings.scaleSpanY};
    for (int apertureClass = 1; apertureClass <= kApertureClasses; ++apertureClass) {
        for (int column = 1; column <= kApertureColumns; ++column) {
            stored.push_back(settings.apertureTable[apertureClass][column]);
        }
    }
    checkStored(stored, model);
    fuzzCheck(settings.siteTitle == model.text, "the site title is the fourth item's text");
}

void checkDcodeTable(const std::string& path, std::string_view bytes) {
    const ModelOutcome model = modelLoad(bytes, kHighestDcode, -1);
    DcodeTable table{};
    const std::optional<ErrorCode> refused =
        refusal([&] { table = loadDcodeFile(path, "loading the D-code file"); });
    fuzzCheck(refused == model.refused,
              "a D-code file is refused exactly when a number is missing or too large");
    if (refused) return;
    fuzzCheck(table[0] == 0, "D-code 0 stays 0");
    // A pad kind is its item's nearest whole number, halves to even, and never -0.
    ModelOutcome whole = model;
    for (float& kind : whole.numbers) {
        kind = std::nearbyint(kind);
        if (kind == 0) kind = 0;
    }
    checkStored(std::vector<float>(table.begin() + 1, table.end()), whole);
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode)
        fuzzCheck(!std::signbit(table[dcode]) || table[dcode] != 0, "no pad kind is -0");
}

void checkShapes(const std::string& path, std::string_view bytes) {
    const ModelOutcome model = modelLoad(bytes, kShapeItems, -1);
    Console console;
    KtxContext context(console);
    // Shapes from an earlier file, which a refused file must leave as they are.
    for (std::size_t dcode = 0; dcode < context.dcodeShapes.size(); ++dcode) {
        const auto base = static_cast<float>(dcode);
        context.dcodeShapes[dcode] = DcodeShape{base + 0.25f, base + 0.5f, base + 0.75f};
    }
    const auto earlier = context.dcodeShapes;
    const std::optional<ErrorCode> refused =
        refusal([&] { context.dcodeShapes = loadShapeFile(path, "loading the D-code shapes"); });
    fuzzCheck(refused == model.refused,
              "ktx.inf is refused exactly when a number is missing or too large");
    if (refused) {
        for (std::size_t dcode = 0; dcode < earlier.size(); ++dcode) {
            const DcodeShape& now = context.dcodeShapes[dcode];
            const DcodeShape& before = earlier[dcode];
            fuzzCheck(
                now.xSize == before.xSize && now.ySize == before.ySize && now.shape == before.shape,
                "a refused ktx.inf changes nothing of the shape table");
        }
        return;
    }
    std::vector<float> stored;
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        const DcodeShape& shape = context.dcodeShapes[dcode];
        stored.insert(stored.end(), {shape.xSize, shape.ySize, shape.shape});
    }
    checkStored(stored, model);
    // The file's first numbers are D-code 1's: entry 0 is never read and comes back empty.
    const DcodeShape& none = context.dcodeShapes[0];
    fuzzCheck(none.xSize == 0 && none.ySize == 0 && none.shape == 0,
              "D-code 0's entry is not read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile input(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkSettings(input.path, bytes);
    checkDcodeTable(input.path, bytes);
    checkShapes(input.path, bytes);
    return 0;
}
