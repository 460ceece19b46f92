/*
 * Moves the shape table between the context and a text file as one flat run of numbers, three for
 * each D-code in ascending order. Loading and saving must keep that same order, since the file
 * carries no codes. Both take effect only at their last step, so a failure part way leaves the old
 * table or the old file.
 */
#include "translator/shape_file.h"

#include <optional>

#include "gerber/number_item.h"
#include "platform/error_report.h"
#include "platform/number_text.h"
#include "platform/replacement_file.h"
#include "platform/text_items.h"

namespace {

const std::string kLoadStep =
    "loading the D-code shapes; ktx.inf holds 747 numbers: X size, Y size and shape of "
    "D-codes 1 to 249";

float* field(DcodeShape& shape, int n) {
    return n == 0 ? &shape.xSize : n == 1 ? &shape.ySize : &shape.shape;
}

}  // namespace

void loadDcodeShapes(KtxContext& context, const std::string& name) {
    TextItemReader reader = openTextItems(name, kLoadStep);
    // Read into a copy, so a short file changes nothing of the table.
    auto shapes = context.dcodeShapes;
    // Item 0 is the X size of D-code 1, item 5 the shape of D-code 2 (1 + 5 / 3 = 2, 5 % 3 = 2),
    // and item 746 the shape of D-code 249.
    for (int item = 0; item < kShapeItems; ++item) {
        const std::optional<std::string> text = readNumberItem(reader);
        if (!text) {
            throw FatalError(ErrorCode::kTooFewItems, name,
                             "it holds " + std::to_string(item) + " numbers, not 747", kLoadStep);
        }
        *field(shapes[1 + item / 3], item % 3) = numberItemValue(
            *text, name, "item " + std::to_string(item + 1) + ": " + *text, kLoadStep);
    }
    context.dcodeShapes = shapes;
}

void saveDcodeShapes(const KtxContext& context, const std::string& name) {
    ReplacementFile file = beginReplacement(name, "saving the D-code shapes");
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        const DcodeShape& shape = context.dcodeShapes[dcode];
        writeLine(file, screenNumber(shape.xSize));
        writeLine(file, screenNumber(shape.ySize));
        writeLine(file, screenNumber(shape.shape));
    }
    commitReplacement(file);
}
