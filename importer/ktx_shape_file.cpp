/*
 * Reads and writes the table of D-code shapes as text, three numbers a D-code, and reduces an
 * aperture of the image to such an entry. loadKtxShapes and ktxShapesText keep the same order of
 * numbers, so one can read what the other lays out. ktxShapeOf gives every aperture an entry, if
 * need be an approximate one; ktxSays tells which kinds of aperture the entry is taken to
 * describe.
 */
#include "importer/ktx_shape_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <optional>

#include "gerber/word_parser.h"
#include "platform/error_report.h"
#include "platform/number_text.h"
#include "platform/text_items.h"

namespace {

constexpr int kShapeItems = 3 * kShapeDcodes;
const std::string kLoadStep =
    "setting the D-code shapes; ktx.inf holds 747 numbers: X size, "
    "Y size and shape of D-codes 1 to 249";

// Rounds to a whole tenth of a mil before the change to mils: 123.4 becomes 123 and then 12.3.
float tenthOfAMil(double tenthMils) {
    return static_cast<float>(std::round(tenthMils) / 10);
}

float* field(KtxShape& shape, int n) {
    return n == 0 ? &shape.xSize : n == 1 ? &shape.ySize : &shape.shape;
}

}  // namespace

KtxShapes loadKtxShapes(const std::string& name) {
    KtxShapes shapes{};
    struct stat status {};
    // Only a file that does not exist gives the initial table; after any other failure of stat the
    // opening below is still tried.
    if (::stat(name.c_str(), &status) != 0 && errno == ENOENT) return shapes;
    TextItemReader reader = openTextItems(name, kLoadStep);
    // Items count from 0 and D-codes from 1: item 5 is the third number of D-code 2, its shape.
    // Entry 0 of the table is never filled, and reading stops after item 746.
    for (int item = 0; item < kShapeItems; ++item) {
        const std::optional<std::string> text = readNumberItem(reader);
        if (!text) {
            throw FatalError(ErrorCode::kTooFewItems, name,
                             "it holds " + std::to_string(item) + " numbers, not 747", kLoadStep);
        }
        const float value = textToNumber(*text);
        if (std::isinf(value)) {
            throw FatalError(ErrorCode::kNumberTooLarge, name,
                             "item " + std::to_string(item + 1) + ": " + *text, kLoadStep);
        }
        *field(shapes[static_cast<std::size_t>(1 + item / 3)], item % 3) = value;
    }
    return shapes;
}

std::string ktxShapesText(const KtxShapes& shapes) {
    std::string text;
    for (int dcode = 1; dcode <= kShapeDcodes; ++dcode) {
        const KtxShape& shape = shapes[static_cast<std::size_t>(dcode)];
        for (const float value : {shape.xSize, shape.ySize, shape.shape})
            text += screenNumber(value) + "\r\n";
    }
    return text;
}

KtxShape ktxShapeOf(const ApertureShape& shape, const ShapeTable& table) {
    KtxShape entry;
    entry.xSize = tenthOfAMil(shape.xSize);
    entry.ySize = tenthOfAMil(shape.ySize);
    switch (shape.kind) {
        case ShapeKind::kCircle:
            entry.shape = kKtxRound;
            break;
        case ShapeKind::kRectangle:
            entry.shape = kKtxRectangular;
            break;
        case ShapeKind::kObround:
            entry.shape = kKtxEllipse;
            break;
        case ShapeKind::kPolygon:
            // Any polygon without eight vertices is entered as round.
            entry.shape = shape.vertices == 8 ? kKtxOct : kKtxRound;
            break;
        case ShapeKind::kMacro: {
            // A macro takes its sizes from its extent, in place of the two set above: from -120.5
            // to 7.25 is 127.75 tenths of a mil, entered as 12.8.
            entry.xSize = tenthOfAMil(shape.extent.maxX - shape.extent.minX);
            entry.ySize = tenthOfAMil(shape.extent.maxY - shape.extent.minY);
            entry.shape = kKtxRectangular;
            const std::vector<MacroPrimitive>& primitives =
                table.definitions[static_cast<std::size_t>(shape.definition)].primitives;
            // One moire among several primitives is enough to name the whole macro so; the round
            // and octagonal forms below need the primitive to stand alone.
            for (const MacroPrimitive& p : primitives) {
                if (p.code == kMacroMoire) entry.shape = kKtxMoire;
            }
            if (primitives.size() == 1 && primitives[0].code == kMacroCircle)
                entry.shape = kKtxRound;
            if (primitives.size() == 1 && primitives[0].code == kMacroPolygon &&
                primitives[0].modifiers[1] == 8) {
                entry.shape = kKtxOct;
            }
            break;
        }
    }
    return entry;
}

bool ktxSays(const ApertureShape& shape, const ShapeTable& table) {
    switch (shape.kind) {
        case ShapeKind::kCircle:
            return true;
        case ShapeKind::kRectangle:
        case ShapeKind::kObround:
            // The entry has no place for an angle, so a turned rectangle or obround is not
            // described by it; a circle looks the same at every angle.
            return shape.rotation == 0;
        case ShapeKind::kPolygon:
            return shape.vertices == 8;
        case ShapeKind::kMacro:
            break;
    }
    const std::vector<MacroPrimitive>& primitives =
        table.definitions[static_cast<std::size_t>(shape.definition)].primitives;
    // Stricter than ktxShapeOf: a moire beside another primitive is entered as a moire there, yet
    // gives false here, as the entry leaves the other primitive out.
    if (primitives.size() != 1) return false;
    const MacroPrimitive& only = primitives[0];
    return only.code == kMacroMoire || only.code == kMacroCircle ||
           (only.code == kMacroPolygon && only.modifiers.size() > 1 && only.modifiers[1] == 8);
}
