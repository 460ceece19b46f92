/*
 * Reduces an aperture to two sizes and one shape code, and tells whether that code is exact. Both
 * functions decide by the same kinds, so a code changed in ktxShapeOf() needs the matching answer
 * in ktxSays().
 */
#include "importer/painting/ktx_shapes.h"

#include <cmath>

namespace {

float tenthOfAMil(double tenthMils) {
    // Rounding comes before the division: 98.425 becomes 98, then 9.8.
    return static_cast<float>(std::round(tenthMils) / 10);
}

}  // namespace

DcodeShape ktxShapeOf(const ApertureShape& shape, const ShapeTable& table) {
    DcodeShape entry;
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
            entry.shape = shape.vertices == 8 ? kKtxOct : kKtxRound;
            break;
        case ShapeKind::kMacro: {
            // A macro is measured by its extent: from -250 to 350 is 600 tenths, so 60 mils.
            entry.xSize = tenthOfAMil(shape.extent.maxX - shape.extent.minX);
            entry.ySize = tenthOfAMil(shape.extent.maxY - shape.extent.minY);
            entry.shape = kKtxRectangular;
            const std::vector<MacroPrimitive>& primitives =
                table.definitions[static_cast<std::size_t>(shape.definition)].primitives;
            // A moire anywhere among the primitives wins over the rectangle; the two tests after
            // it need a lone primitive of another code, so they cannot undo it.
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
            // The entry carries no angle, so a turned rectangle or obround is not said exactly.
            return shape.rotation == 0;
        case ShapeKind::kPolygon:
            return shape.vertices == 8;
        case ShapeKind::kMacro:
            break;
    }
    const std::vector<MacroPrimitive>& primitives =
        table.definitions[static_cast<std::size_t>(shape.definition)].primitives;
    // A moire joined by another primitive still gets the moire code above, yet is not exact.
    if (primitives.size() != 1) return false;
    const MacroPrimitive& only = primitives[0];
    return only.code == kMacroMoire || only.code == kMacroCircle ||
           (only.code == kMacroPolygon && only.modifiers.size() > 1 && only.modifiers[1] == 8);
}
