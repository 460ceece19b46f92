/*
 * Reads aperture definitions from text and turns a definition with an orientation into a shape
 * that is stored once. readApertureDefinition checks and fills a definition; shapeOf has makeShape
 * work the orientation into the shape's sizes, rotation and extent, writes the result as a text
 * key and looks that up in the table. turnedShape combines a further turn with the orientation
 * stored in a shape and goes through shapeOf again, remembering the answer. Shapes are handed
 * around as indexes into table.shapes, because references into that vector do not outlast its
 * growth.
 */
#include "importer/image/aperture_shape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Gives equal text to values that differ only by rounding noise: 5000.00001 and 5000 both become
// "5000.0000,". The closing comma keeps neighbouring numbers in a key from running together.
std::string numberKey(double value) {
    // A tenth of a millionth of a mil: finer than any file's digits, coarser than the
    // noise of a unit conversion.
    char text[48];
    // Adding 0.0 turns a negative zero into a positive one; otherwise "-0.0000" and "0.0000" would
    // make two keys of one shape.
    std::snprintf(text, sizeof text, "%.4f,", std::round(value * 1e4) / 1e4 + 0.0);
    return text;
}

// Brings an angle into the range from 0 up to, but not including, `period`, the turn after which
// the shape looks the same. With 360, -90 becomes 270; with 180, 270 becomes 90.
double normalisedDegrees(double degrees, double period) {
    double turned = std::fmod(degrees, period);
    // std::fmod keeps the sign of its first argument, so a negative angle needs one period added.
    if (turned < 0) turned += period;
    // An angle a hair below the period is the same turn as 0, and would otherwise get a key of its
    // own.
    if (std::fabs(turned - period) < 1e-9 || std::fabs(turned) < 1e-9) turned = 0;
    return turned;
}

// Two shapes count as the same exactly when these texts are equal, so a field that changes what is
// exposed has to enter here. The definition's index, the sources and the extent stay out: the
// first two would keep equal shapes of different D-codes apart, and the extent follows from the
// rest.
std::string keyOf(const ApertureShape& shape) {
    std::string key(1, static_cast<char>('0' + static_cast<int>(shape.kind)));
    key += numberKey(shape.xSize) + numberKey(shape.ySize) + numberKey(shape.holeX) +
           numberKey(shape.holeY) + (shape.rectangularHole ? "r" : "c") +
           std::to_string(shape.vertices) + "," + numberKey(shape.rotation);
    // A macro's sizes are not folded into xSize and ySize, so its number, unit, values and
    // orientation identify it instead. The number is used rather than the name because a later
    // macro may take the same name.
    if (shape.kind == ShapeKind::kMacro) {
        key += "#" + std::to_string(shape.macro) + "," + numberKey(shape.unitScale);
        for (const double value : shape.macroValues)
            key += numberKey(value);
        key += (shape.orientation.mirror ? "m" : "n") + numberKey(shape.orientation.rotation) +
               numberKey(shape.orientation.scale);
    }
    return key;
}

// Key of the `turned` cache. The rotation is not normalised here, so 90 and 450 get separate
// entries, though both lead shapeOf to the same shape.
std::string orientationKey(int shape, const Orientation& orientation) {
    return std::to_string(shape) + (orientation.mirror ? "m" : "n") +
           numberKey(orientation.rotation) + numberKey(orientation.scale);
}

// Accepts one plain decimal number with spaces around it. `value` is to be used only when the
// result is true.
bool parseValue(std::string_view text, double& value) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    std::string_view rest = text.substr(at);
    while (!rest.empty() && rest.back() == ' ')
        rest.remove_suffix(1);
    // std::from_chars does not take a leading plus sign, so it is removed first.
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    if (rest.empty()) return false;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::fixed);
    // The whole text must be used up: with the fixed format "1e3" stops after the 1 and is
    // refused. The finite check is needed because from_chars also reads "inf" and "nan".
    return error == std::errc() && end == rest.data() + rest.size() && std::isfinite(value);
}

// `index` must be a valid position in table.definitions. A polygon must have a vertex count above
// 0, since 360 is divided by it; readApertureDefinition ensures this by refusing counts outside 3
// to 12.
ApertureShape makeShape(const ShapeTable& table, int index, const Orientation& orientation) {
    const ApertureDefinition& definition = table.definitions[static_cast<std::size_t>(index)];
    const std::vector<double>& v = definition.values;
    // File units to tenths of a mil with the aperture scaling included, so sizes need no further
    // scaling: 0.05 inch at a scale of 2 is 0.05 x 20000 = 1000.
    const double unit = definition.unitScale * orientation.scale;
    // Optional values that were not given read as 0.
    const auto value = [&](std::size_t n) { return n < v.size() ? v[n] : 0.0; };
    ApertureShape shape;
    shape.definition = index;
    // Kept as asked for, even where the turn is also worked into the sizes, because turnedShape
    // composes further turns from it.
    shape.orientation = orientation;
    // A hole of one value is round; of two (an old form), a rectangle.
    const auto setHole = [&](std::size_t first) {
        if (v.size() > first) shape.holeX = shape.holeY = value(first) * unit;
        if (v.size() > first + 1) {
            shape.holeY = value(first + 1) * unit;
            shape.rectangularHole = true;
        }
    };
    const double turn = normalisedDegrees(orientation.rotation, 360);
    switch (definition.kind) {
        case Template::kCircle:
            shape.kind = ShapeKind::kCircle;
            shape.xSize = shape.ySize = value(0) * unit;
            setHole(1);
            if (shape.rectangularHole && normalisedDegrees(turn, 180) == 90)
                std::swap(shape.holeX, shape.holeY);
            break;
        case Template::kRectangle:
        case Template::kObround: {
            shape.kind = definition.kind == Template::kRectangle ? ShapeKind::kRectangle
                                                                 : ShapeKind::kObround;
            shape.xSize = value(0) * unit;
            shape.ySize = value(1) * unit;
            setHole(2);
            // Both are symmetric about their axes: a mirror changes nothing, and a half
            // turn neither; a quarter turn swaps the sides.
            const double half = normalisedDegrees(turn, 180);
            if (half == 90) {
                // With the sides swapped and the rotation left at 0, a 200 by 100 rectangle turned
                // by 90 gets the same key as a 100 by 200 one that is not turned.
                std::swap(shape.xSize, shape.ySize);
                std::swap(shape.holeX, shape.holeY);
            } else if (half != 0) {
                shape.rotation = half;
            }
            break;
        }
        case Template::kPolygon: {
            shape.kind = ShapeKind::kPolygon;
            shape.xSize = shape.ySize = value(0) * unit;
            shape.vertices = static_cast<int>(value(1));
            // A polygon's values are diameter, vertices, rotation and then the hole, so the hole
            // begins at index 3.
            setHole(3);
            // A mirror takes the first vertex at angle a to 180 - a.
            const double first = orientation.mirror ? 180 - value(2) : value(2);
            // A regular polygon repeats after 360 / vertices degrees. A hexagon with its first
            // vertex at 10, mirrored, has it at 170, which becomes 50 with a period of 60.
            shape.rotation =
                normalisedDegrees(first + orientation.rotation, 360.0 / shape.vertices);
            break;
        }
        case Template::kMacro:
        case Template::kBlock:
            shape.kind = ShapeKind::kMacro;
            shape.macroName = definition.name;
            shape.macro = definition.macro;
            shape.macroValues = definition.values;
            shape.unitScale = definition.unitScale;
            // Normalised because a macro's orientation is part of its key: turns of 0 and 360 must
            // not make two shapes.
            shape.orientation.rotation = turn;
            break;
    }
    if (shape.kind == ShapeKind::kMacro) {
        // The primitives are already in tenths of a mil, so only orientation.scale is passed, not
        // `unit`. A macro that exposes nothing gets a box of zeros.
        if (!macroExtent(definition.primitives, orientation.mirror, turn, orientation.scale,
                         shape.extent))
            shape.extent = Box{};
    } else if (shape.kind == ShapeKind::kPolygon) {
        // Its corners, not the circle they lie on: a flat side may lie lowest.
        const double r = shape.xSize / 2;
        // Begins inside out, with the minima at r and the maxima at -r, so that the corners alone
        // decide the box. A triangle of diameter 1000 with a corner at 0 degrees reaches from -250
        // to 500 in X.
        shape.extent = {r, r, -r, -r};
        for (int corner = 0; corner < shape.vertices; ++corner) {
            const double angle =
                (shape.rotation + 360.0 * corner / shape.vertices) * std::numbers::pi / 180;
            const double x = r * std::cos(angle);
            const double y = r * std::sin(angle);
            shape.extent = {std::min(shape.extent.minX, x), std::min(shape.extent.minY, y),
                            std::max(shape.extent.maxX, x), std::max(shape.extent.maxY, y)};
        }
    } else if (shape.kind == ShapeKind::kObround && shape.rotation != 0) {
        // A stroke of its short side's width along its long axis: the ends are round.
        const double c = std::fabs(std::cos(shape.rotation * std::numbers::pi / 180));
        const double s = std::fabs(std::sin(shape.rotation * std::numbers::pi / 180));
        const double width = std::min(shape.xSize, shape.ySize);
        // Half the distance between the centres of the two round ends. For 600 by 200 turned by 30
        // degrees, run is 200, hx = 200 x 0.866 + 100 = 273.2 and hy = 200 x 0.5 + 100 = 200.
        const double run = (std::max(shape.xSize, shape.ySize) - width) / 2;
        const bool alongX = shape.xSize >= shape.ySize;
        const double hx = run * (alongX ? c : s) + width / 2;
        const double hy = run * (alongX ? s : c) + width / 2;
        shape.extent = {-hx, -hy, hx, hy};
    } else if (shape.rotation != 0) {
        // What is left here with a rotation is a rectangle. Its half extents are the projections
        // of both sides: 200 by 100 at 45 degrees gives (141.4 + 70.7) / 2 = 106.1 in each
        // direction.
        const double c = std::fabs(std::cos(shape.rotation * std::numbers::pi / 180));
        const double s = std::fabs(std::sin(shape.rotation * std::numbers::pi / 180));
        const double hx = (shape.xSize * c + shape.ySize * s) / 2;
        const double hy = (shape.xSize * s + shape.ySize * c) / 2;
        shape.extent = {-hx, -hy, hx, hy};
    } else {
        // Circles, and rectangles and obrounds along the axes; a quarter turn has already swapped
        // the sides.
        shape.extent = {-shape.xSize / 2, -shape.ySize / 2, shape.xSize / 2, shape.ySize / 2};
    }
    return shape;
}

}  // namespace

// For "10C,0.5X0.25" the D-code is 10, the template C and the values 0.5 and 0.25. A macro's
// `macro`, `primitives` and `unitScale` are left at their defaults here; makeShape reads them, so
// they have to be set before a shape is made.
std::string readApertureDefinition(std::string_view text, int& dcode,
                                   ApertureDefinition& definition, const MacroTable& macros,
                                   bool& passable) {
    passable = false;
    std::size_t at = 0;
    long long code = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        code = code * 10 + (text[at] - '0');
        // Tested after each digit, so a long run of digits cannot overflow `code` and the later
        // cast to int keeps the value.
        if (code > 2147483647) return "a D-code beyond range";
        ++at;
    }
    if (at == 0) return "the D-code number is missing";
    if (code < 10)
        return "D" + std::to_string(code) + " cannot name an aperture (they begin at D10)";
    dcode = static_cast<int>(code);
    const std::size_t comma = text.find(',', at);
    std::string_view name = text.substr(at, comma == std::string_view::npos ? comma : comma - at);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.empty()) return "the template is missing";
    // Clears what the caller's object held before. The earlier returns leave `definition`
    // untouched.
    definition = ApertureDefinition{};
    definition.name = std::string(name);
    std::vector<std::string_view> fields;
    if (comma != std::string_view::npos) {
        std::string_view rest = text.substr(comma + 1);
        std::size_t start = 0;
        // Splits at each X after the comma. An X in a macro's name does no harm, as the name ends
        // at the comma. Nothing after the comma still gives one empty field, which is then refused
        // as not a number.
        for (;;) {
            const std::size_t x = rest.find('X', start);
            fields.push_back(rest.substr(start, x == std::string_view::npos ? x : x - start));
            if (x == std::string_view::npos) break;
            start = x + 1;
        }
    }
    std::string emptyField;
    for (std::size_t n = 0; n < fields.size(); ++n) {
        const std::string_view field = fields[n];
        double value = 0;
        // Only a blank field that comes last and is not the only one is forgiven, as in "0.5X"; a
        // blank one between two X is an error.
        if (field.find_first_not_of(' ') == std::string_view::npos && n + 1 == fields.size() &&
            n > 0) {
            emptyField = "an empty value after the last \"X\"";
            continue;
        }
        if (!parseValue(field, value)) {
            // Passed over, the definition is left out: its D-code stays undefined.
            passable = true;
            dcode = 0;
            return "\"" + std::string(field) + "\" is not a number";
        }
        definition.values.push_back(value);
    }
    // `count` stays the number of values as read, while `v` refers to the vector itself and sees
    // the zeros that `sizes` may add. The hole checks use `count`, so they look only at values
    // that were given.
    const auto count = definition.values.size();
    const auto& v = definition.values;
    const auto negative = [&]() {
        for (const double value : v) {
            if (value < 0) return true;
        }
        return false;
    };
    // Too few values read as zeros, the way the most widely used viewer reads them, when
    // the fault is passed over.
    const auto sizes = [&](std::size_t fewest, std::size_t most) -> std::string {
        if (count < fewest || count > most) {
            // Too many values are a hard fault; too few are filled up, after which v[0] up to
            // v[fewest - 1] can be read.
            passable = count < fewest;
            if (passable) definition.values.resize(fewest, 0.0);
            return "template " + definition.name + " takes " + std::to_string(fewest) +
                   (most > fewest ? " to " + std::to_string(most) : "") + " values, not " +
                   std::to_string(count) + (passable ? " (the missing ones read as 0)" : "");
        }
        return {};
    };
    std::string problem;
    if (name == "C") {
        definition.kind = Template::kCircle;
        problem = sizes(1, 3);
        if (!passable && problem.empty() && negative()) problem = "a negative size";
        if (problem.empty() && count > 1 && v[1] >= v[0] && v[0] > 0)
            problem = "the hole is not inside the circle";
    } else if (name == "R" || name == "O") {
        definition.kind = name == "R" ? Template::kRectangle : Template::kObround;
        problem = sizes(2, 4);
        if (!passable && problem.empty() && negative()) problem = "a negative size";
        if (problem.empty() && (v[0] == 0 || v[1] == 0)) {
            // Reported, yet the definition with its zero side stays usable.
            problem = "a side of size 0";
            passable = true;
        }
        if (problem.empty() && count > 2 && v[2] >= std::min(v[0], v[1]))
            problem = "the hole is not inside the aperture";
    } else if (name == "P") {
        definition.kind = Template::kPolygon;
        problem = sizes(2, 5);
        if (!passable && problem.empty() && (v[0] < 0 || (count > 3 && v[3] < 0)))
            problem = "a negative size";
        // Also runs after too few values were filled up: "P,0.5" gets a vertex count of 0, and the
        // fault then stops being passable, since makeShape divides by that count.
        if ((problem.empty() || passable) && (v[1] != std::floor(v[1]) || v[1] < 3 || v[1] > 12)) {
            problem = "a polygon has 3 to 12 vertices";
            passable = false;
        }
        if (problem.empty() && count > 3 && v[3] >= v[0])
            problem = "the hole is not inside the polygon";
        if (definition.values.size() < 3) definition.values.push_back(0);  // no rotation given
    } else if (macroKnown(macros, name)) {
        // A macro's values are neither counted nor checked for sign, because their meaning depends
        // on the macro.
        definition.kind = Template::kMacro;
    } else {
        problem = "unknown aperture template \"" + definition.name + "\" (no macro of that name)";
    }
    // The dropped last value is reported only when nothing else was found, so it does not hide a
    // graver fault.
    if (problem.empty() && !emptyField.empty()) {
        problem = emptyField;
        passable = true;
    }
    return problem;
}

Orientation composed(const Orientation& first, const Orientation& second) {
    Orientation result;
    result.mirror = first.mirror != second.mirror;
    // A mirror reverses the sense of the turn made before it: 30 degrees, then a mirror with a
    // turn of 90, is one mirror with 90 - 30 = 60.
    result.rotation = second.rotation + (second.mirror ? -first.rotation : first.rotation);
    result.scale = first.scale * second.scale;
    return result;
}

// Whole turns count as no turn, so 360 or -360 degrees is an identity too.
bool isIdentity(const Orientation& orientation) {
    return !orientation.mirror && normalisedDegrees(orientation.rotation, 360) == 0 &&
           orientation.scale == 1;
}

int shapeOf(ShapeTable& table, int definition, const Orientation& orientation, int source) {
    ApertureShape shape = makeShape(table, definition, orientation);
    const std::string key = keyOf(shape);
    auto found = table.byKey.find(key);
    int index = 0;
    if (found == table.byKey.end()) {
        // The index is the size before the push, which is where the new shape lands.
        index = static_cast<int>(table.shapes.size());
        table.byKey.emplace(key, index);
        table.shapes.push_back(std::move(shape));
    } else {
        index = found->second;
    }
    // Taken only after the push_back above, which may move the vector's elements.
    std::vector<int>& sources = table.shapes[static_cast<std::size_t>(index)].sources;
    bool known = false;
    for (const int s : sources) {
        if (s == source) known = true;
    }
    // A source of 0 stands for no D-code and is not recorded; turnedShape passes it and adds the
    // sources itself.
    if (!known && source > 0) sources.push_back(source);
    return index;
}

// The shape is made anew from its definition under the combined orientation, not from its finished
// sizes, where a quarter turn may already have swapped the sides. The given shape stays as it is.
int turnedShape(ShapeTable& table, int shape, const Orientation& orientation) {
    if (isIdentity(orientation)) return shape;
    const std::string key = orientationKey(shape, orientation);
    const auto found = table.turned.find(key);
    if (found != table.turned.end()) return found->second;
    const ApertureShape& original = table.shapes[static_cast<std::size_t>(shape)];
    const Orientation whole = composed(original.orientation, orientation);
    // Copied, because shapeOf may add to table.shapes and leave `original` referring to freed
    // memory.
    const std::vector<int> sources = original.sources;
    const int turned = shapeOf(table, original.definition, whole, 0);
    // The D-codes behind the given shape also expose the turned one. The result may be the same
    // shape, as for a plain circle that is only rotated; the check for known sources then leaves
    // its list unchanged.
    for (const int source : sources) {
        std::vector<int>& list = table.shapes[static_cast<std::size_t>(turned)].sources;
        bool known = false;
        for (const int s : list) {
            if (s == source) known = true;
        }
        if (!known) list.push_back(source);
    }
    table.turned.emplace(key, turned);
    return turned;
}
