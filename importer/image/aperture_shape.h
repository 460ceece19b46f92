// Apertures: what an AD statement defines, and the shapes that the image exposes with
// them once the aperture transformations (LM, LR, LS) and the deprecated image
// transformations have turned them. Every distinct shape is kept once in the
// ShapeTable, so that two D-codes that expose the same shape become one D-code of the
// flat file.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "importer/image/aperture_macro.h"

enum class Template : unsigned char { kCircle, kRectangle, kObround, kPolygon, kMacro, kBlock };

struct ApertureDefinition {
    Template kind = Template::kCircle;
    std::string name;            // the template as written: C, R, O, P or the macro's name
    std::vector<double> values;  // as written, in file units (angles in degrees)
    double unitScale = 1;        // tenths of a mil per file unit when it was defined
    std::vector<MacroPrimitive> primitives;  // a macro's, evaluated
    int macro = -1;                          // the macro's number, in order of definition
    int block = -1;                          // an aperture block's index
};

// Reads an AD statement's text after "ADD": the D-code, the template and its values;
// a template that is no standard one names a macro of `macros`. Gives an empty text, or
// what is wrong. The values are checked as the format asks (sizes not negative, a hole
// inside its aperture, 3 to 12 vertices); a macro's values are given as they are.
// `passable` tells a fault that leaves a definition to go on with (too few values, read
// as zeros; a side of 0; an empty last value, left out), or, with `dcode` 0, one whose
// definition is to be left out (a value that is not a number).
std::string readApertureDefinition(std::string_view text, int& dcode,
                                   ApertureDefinition& definition, const MacroTable& macros,
                                   bool& passable);

// A turn of an aperture: first mirrored in X when `mirror`, then rotated by `rotation`
// degrees counter-clockwise, then scaled.
struct Orientation {
    bool mirror = false;
    double rotation = 0;
    double scale = 1;
};

// `second` applied after `first`.
Orientation composed(const Orientation& first, const Orientation& second);
bool isIdentity(const Orientation& orientation);

enum class ShapeKind : unsigned char { kCircle, kRectangle, kObround, kPolygon, kMacro };

struct ApertureShape {
    ShapeKind kind = ShapeKind::kCircle;
    double xSize = 0, ySize = 0;  // tenths of a mil; a circle's or polygon's diameter in both
    double holeX = 0, holeY = 0;  // 0 when there is no hole
    bool rectangularHole = false;
    int vertices = 0;     // a polygon's
    double rotation = 0;  // a polygon's; a rectangle's or obround's turn off the axes
    std::string macroName;
    int macro = -1;
    std::vector<double> macroValues;  // as the definition gave them, in file units
    double unitScale = 1;
    Box extent;                // about the flash point, tenths of a mil
    std::vector<int> sources;  // the D-codes of the file that expose it, in order of use
    // How it was made, so that a further turn makes it again.
    int definition = -1;
    Orientation orientation;
};

struct ShapeTable {
    std::vector<ApertureDefinition> definitions;  // every AD, in order, kept
    std::vector<ApertureShape> shapes;
    std::unordered_map<std::string, int> byKey;
    std::unordered_map<std::string, int> turned;  // (shape, orientation) -> shape
};

// The shape that `definition` (an index into table.definitions) exposes under
// `orientation`, entered in the table when new; `source` is the D-code of the file.
int shapeOf(ShapeTable& table, int definition, const Orientation& orientation, int source);

// `shape` turned further by `orientation` (for an aperture block flashed turned, or
// the image transformations).
int turnedShape(ShapeTable& table, int shape, const Orientation& orientation);
