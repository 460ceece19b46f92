/*
 * Moves the shape table between memory and a flat run of numbers, three to a D-code. Loading opens
 * the items with a step text that says what the file holds, so a report of a bad file explains
 * itself, then fills the table in file order. Saving builds the whole text first and hands back a
 * replacement still to be committed.
 */
#include "formats/shape_file.h"

#include <optional>

#include "gerber/number_item.h"
#include "platform/error_report.h"
#include "platform/number_text.h"

namespace {

// Gives the place of number n (0 to 2) of an entry, in file order; the pointer leads into the
// caller's own entry.
float* field(DcodeShape& shape, int n) {
    return n == 0 ? &shape.xSize : n == 1 ? &shape.ySize : &shape.shape;
}

}  // namespace

std::string shapeFileStep(const std::string& doing) {
    return doing + "; " + kShapeFileName + " holds " + std::to_string(kShapeItems) +
           " numbers: X size, Y size and shape of D-codes 1 to " + std::to_string(kHighestDcode);
}

DcodeShapes readShapeFile(TextItemReader& reader) {
    DcodeShapes shapes{};
    // Items count from 0 and entries from 1: item 27 goes to entry 1 + 27 / 3 = 10 as its X size,
    // since 27 % 3 is 0.
    for (int item = 0; item < kShapeItems; ++item) {
        const std::optional<std::string> text = readNumberItem(reader);
        // When the items run out, `item` equals the count already read, which is the figure the
        // report gives.
        if (!text) {
            throw FatalError(
                ErrorCode::kTooFewItems, reader.name,
                "it holds " + std::to_string(item) + " numbers, not " + std::to_string(kShapeItems),
                reader.step);
        }
        *field(shapes[static_cast<std::size_t>(1 + item / 3)], item % 3) = numberItemValue(
            *text, reader.name, "item " + std::to_string(item + 1) + ": " + *text, reader.step);
    }
    return shapes;
}

DcodeShapes loadShapeFile(const std::string& name, const std::string& doing) {
    TextItemReader reader = openTextItems(name, shapeFileStep(doing));
    return readShapeFile(reader);
}

std::string shapeFileText(const DcodeShapes& shapes) {
    std::string text;
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        const DcodeShape& shape = shapes[static_cast<std::size_t>(dcode)];
        for (const float value : {shape.xSize, shape.ySize, shape.shape})
            text += screenNumber(value) + "\r\n";
    }
    return text;
}

ReplacementFile writeShapeFile(const std::string& name, const DcodeShapes& shapes) {
    ReplacementFile file = beginReplacement(name, "saving the D-code shapes");
    writeLines(file, shapeFileText(shapes));
    return file;
}
