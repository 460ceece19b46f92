// Aperture macros (AM): their statements as read, and the primitives that an aperture
// definition's values make of them. The geometry of the primitives (the area they
// expose) is not drawn here; their extent is, for the lists and for --origin.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "importer/image/macro_expression.h"

// Primitive codes as the format numbers them (2 and 22 are the deprecated vector line
// and lower-left line).
enum MacroPrimitiveCode {
    kMacroComment = 0,
    kMacroCircle = 1,
    kMacroVectorLineOld = 2,
    kMacroOutline = 4,
    kMacroPolygon = 5,
    kMacroMoire = 6,
    kMacroThermal = 7,
    kMacroVectorLine = 20,
    kMacroCentreLine = 21,
    kMacroLowerLeftLine = 22,
};

struct MacroStatement {
    bool assignment = false;                 // $n=expression
    int variable = 0;                        // for an assignment
    int code = 0;                            // for a primitive
    std::vector<MacroExpression> modifiers;  // a primitive's, or the one assigned
};

struct ApertureMacro {
    std::string name;
    std::vector<MacroStatement> statements;
};

// The macros a file defined, in order, and by name: the later of two with one name holds.
struct MacroTable {
    std::vector<ApertureMacro> macros;
    std::unordered_map<std::string, int> byName;  // -> index into macros
};

inline bool macroKnown(const MacroTable& table, std::string_view name) {
    return table.byName.count(std::string(name)) > 0;
}

// One primitive with its modifiers evaluated: lengths in tenths of a mil, angles in
// degrees, exposure 0 or 1, counts as numbers.
struct MacroPrimitive {
    int code = 0;
    std::vector<double> modifiers;
};

// Reads an AM parameter block's parts after the name: `parts` are its "*"-ended texts.
// Gives an empty text, or what is wrong, with the number of the part in `part`.
std::string readApertureMacro(const std::vector<std::string_view>& parts, ApertureMacro& macro,
                              std::size_t& part);

// Bounds of an evaluated macro, so that one aperture definition cannot take the
// machine: a pad is a few primitives, a moire a few rings.
inline constexpr std::size_t kMostMacroPrimitives = 50000;
inline constexpr double kMostMoireRings = 1000;

// Evaluates the macro with the values of an aperture definition, `unitScale` tenths of a
// mil per file unit. Primitives of comment code are left out. Gives an empty text, or
// what is wrong (a modifier missing, a division by zero, an outline or polygon with a
// count out of range, more primitives or a moire of more rings than the bounds above). Notes about what is allowed but odd go to `notes`: among them a
// size from a variable that neither the values nor the macro set.
std::string evaluateApertureMacro(const ApertureMacro& macro, const std::vector<double>& values,
                                  double unitScale, std::vector<MacroPrimitive>& primitives,
                                  std::vector<std::string>& notes);

// What of the evaluated primitives the format does not allow, though it can be passed
// over as it exposes nothing: a thermal whose inner diameter is not below its outer.
// Empty when there is none.
std::string macroExposingNothing(const std::vector<MacroPrimitive>& primitives);

// The smallest box that holds every primitive of exposure on, in the macro's own
// coordinates, after mirroring in X when `mirror`, rotating by `rotation` degrees and
// scaling by `scale`. False when nothing is exposed.
struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
bool macroExtent(const std::vector<MacroPrimitive>& primitives, bool mirror, double rotation,
                 double scale, Box& box);
