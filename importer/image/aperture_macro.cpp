/*
 * Compiles the text of an aperture macro into statements, evaluates them with the values of an
 * aperture definition into primitives of plain numbers, and finds the box those cover.
 * evaluateApertureMacro works in statement order, because an assignment changes what later
 * expressions read. It also fills up the modifiers that were left out, on which macroExtent and
 * macroExposingNothing depend: they index the modifiers without looking at their count. Problems
 * are returned as text, empty for success, while notes collect oddities that do not stop the work.
 */
#include "importer/image/aperture_macro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "importer/reading/comma_fields.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes off spaces and tabs at both ends and no other characters. A text of nothing but blanks
// gives an empty string.
std::string trimmed(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return std::string(text.substr(first, last - first));
}

// How many modifiers each primitive takes, and which of them are lengths. The rotation
// of a circle came later to the format, so a circle may go without it.
struct PrimitiveForm {
    int code;
    int fewest;
    // A primitive with fewer modifiers than this is filled up with 0, and one with more is cut to
    // it.
    int most;
    const char* lengths;  // "L" at the place of a length, "-" elsewhere
    const char* sizes;    // "S" at the place of a diameter, a width or a height
};
// Both strings of a row must be `most` characters long, since the character at n speaks for
// modifier n. "-LLL-" scales a circle's diameter and centre but not its exposure or rotation. The
// outline has no row: its count depends on its vertices, so evaluateApertureMacro builds its
// string.
constexpr PrimitiveForm kForms[] = {
    {kMacroCircle, 4, 5, "-LLL-", "-S---"},
    {kMacroVectorLineOld, 7, 7, "-LLLLL-", "-S-----"},
    {kMacroVectorLine, 7, 7, "-LLLLL-", "-S-----"},
    {kMacroCentreLine, 6, 6, "-LLLL-", "-SS---"},
    {kMacroLowerLeftLine, 6, 6, "-LLLL-", "-SS---"},
    {kMacroPolygon, 6, 6, "--LLL-", "----S-"},
    {kMacroMoire, 9, 9, "LLLLL-LL-", "--SSS-SS-"},
    {kMacroThermal, 6, 6, "LLLLL-", "--SSS-"},
};

// The first variable that `expression` reads and nothing set, or 0.
int unsetVariable(const MacroExpression& expression, const std::vector<bool>& set) {
    for (const MacroExpression::Step& step : expression.steps) {
        if (step.op != MacroExpression::Op::kVariable) continue;
        const auto n = static_cast<std::size_t>(step.variable);
        // Variables count from 1 and `set` from 0, so $1 is set[0]. A number beyond the end of
        // `set` was never given a value either.
        if (n > set.size() || !set[n - 1]) return step.variable;
    }
    return 0;
}

// Gives null for a code without a row, and so for the outline too; callers have to treat that one
// apart.
const PrimitiveForm* formOf(int code) {
    for (const PrimitiveForm& form : kForms) {
        if (form.code == code) return &form;
    }
    return nullptr;
}

// Gathers the box of points given in the macro's own coordinates. Each is mirrored first, then
// turned, then scaled, and the order matters: (1, 0) mirrored and turned by 90 degrees lands at
// (0, -1), but turned and then mirrored at (0, 1).
struct Extent {
    Box box;
    // The first point sets the box instead of widening it, or the origin would be counted in for
    // shapes that lie away from it.
    bool any = false;
    bool mirror;
    double cosine, sine, scale;

    void add(double x, double y) {
        if (mirror) x = -x;
        const double tx = scale * (x * cosine - y * sine);
        const double ty = scale * (x * sine + y * cosine);
        if (!any) {
            box = {tx, ty, tx, ty};
            any = true;
            return;
        }
        box.minX = std::min(box.minX, tx);
        box.minY = std::min(box.minY, ty);
        box.maxX = std::max(box.maxX, tx);
        box.maxY = std::max(box.maxY, ty);
    }
    // A circle keeps its extent whatever the turn: its centre turned, plus its radius.
    void addCircle(double x, double y, double radius) {
        if (mirror) x = -x;
        const double tx = scale * (x * cosine - y * sine);
        const double ty = scale * (x * sine + y * cosine);
        const double r = scale * radius;
        const bool first = !any;
        Box circle{tx - r, ty - r, tx + r, ty + r};
        if (first) {
            box = circle;
            any = true;
            return;
        }
        box.minX = std::min(box.minX, circle.minX);
        box.minY = std::min(box.minY, circle.minY);
        box.maxX = std::max(box.maxX, circle.maxX);
        box.maxY = std::max(box.maxY, circle.maxY);
    }
};

constexpr double kDegree = std::numbers::pi / 180;

// Turns a point about the origin, counter-clockwise for positive degrees: (1, 0) by 90 gives (0,
// 1).
void turned(double x, double y, double degrees, double& tx, double& ty) {
    const double c = std::cos(degrees * kDegree);
    const double s = std::sin(degrees * kDegree);
    tx = x * c - y * s;
    ty = x * s + y * c;
}

// The corners of a rectangle of `width` and `height` about (cx, cy), turned about the
// macro's origin by `rotation`.
void addRectangle(Extent& extent, double cx, double cy, double width, double height,
                  double rotation) {
    // The two bits of `corner` choose the sides: bit 0 left or right, bit 1 lower or upper. The
    // corners are enough, as a turned rectangle reaches furthest at one of them.
    for (int corner = 0; corner < 4; ++corner) {
        const double x = cx + (corner & 1 ? width : -width) / 2;
        const double y = cy + (corner & 2 ? height : -height) / 2;
        double tx = 0, ty = 0;
        turned(x, y, rotation, tx, ty);
        extent.add(tx, ty);
    }
}

// A thermal: four quarters of its ring, each between the gap's two bars. A quarter
// reaches furthest at its corners or, on its outer arc, in an axis direction of the
// image that the arc spans; the gaps can take the points on the axes from the ring.
void addThermal(Extent& extent, const std::vector<double>& m, bool mirror, double rotation) {
    // The modifiers are the centre's x and y, the outer and the inner diameter, the gap and the
    // rotation. From here on halves are used.
    const double outer = m[2] / 2;
    const double inner = std::max(m[3] / 2, 0.0);
    const double half = std::max(m[4] / 2, 0.0);
    // The corner where two bars meet lies at half * sqrt 2 from the centre. If that is not inside
    // the outer circle, the gaps take the whole ring: with outer 10 and half 8 it lies at 11.3.
    // The conditions are negated so that a value that is not a number returns here as well.
    if (!(outer > inner) || !(half * std::numbers::sqrt2 < outer)) return;
    const auto add = [&](double x, double y) {
        double tx = 0, ty = 0;
        // The centre is added before the turn, so the thermal turns about the macro's origin and
        // not about its own centre.
        turned(m[0] + x, m[1] + y, m[5], tx, ty);
        extent.add(tx, ty);
    };
    // Where the outer circle meets the side of a bar. With outer 5 and half 3 this is 4, so the
    // first quarter has corners at (4, 3) and (3, 4), and its arc runs from 36.9 to 53.1 degrees.
    const double edge = std::sqrt(outer * outer - half * half);
    const double from = std::asin(half / outer) / kDegree;  // the outer arc, in a quarter
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double first = 90.0 * quarter;
        double cx = 0, cy = 0;
        turned(edge, half, first, cx, cy);
        add(cx, cy);
        turned(half, edge, first, cx, cy);
        add(cx, cy);
        // When the inner circle reaches past the point where the bars meet, it cuts the quarter in
        // two inner corners. Otherwise the bars meet within the ring, and that one point is the
        // corner. With half 3 the point lies at 4.24, so an inner radius of 4.5 gives two corners
        // and one of 4 gives one.
        if (half * std::numbers::sqrt2 < inner) {
            const double inside = std::sqrt(inner * inner - half * half);
            turned(inside, half, first, cx, cy);
            add(cx, cy);
            turned(half, inside, first, cx, cy);
            add(cx, cy);
        } else {
            turned(half, half, first, cx, cy);
            add(cx, cy);
        }
        // Each axis direction of the image, as an angle of the thermal's own.
        for (int axis = 0; axis < 4; ++axis) {
            // Goes back from the image to the thermal: the aperture's rotation is taken off, then
            // the mirror is undone, which sends an angle a to 180 - a, then the thermal's own
            // rotation is taken off. With an aperture turned by 45 degrees and nothing else, the
            // image's 90 becomes 45, in the middle of the first quarter's arc.
            const double image = 90.0 * axis - rotation;
            double own = (mirror ? 180 - image : image) - m[5];
            own = std::fmod(own - first, 360.0);
            // std::fmod keeps the sign of its first argument, so -135 stays -135 and has to become
            // 225 to be compared with the arc.
            if (own < 0) own += 360;
            if (own >= from && own <= 90 - from) {
                add(outer * std::cos((first + own) * kDegree),
                    outer * std::sin((first + own) * kDegree));
            }
        }
    }
}

}  // namespace

// Checks the form of the text and compiles its expressions, but leaves the number of modifiers to
// evaluateApertureMacro. After a problem the macro still holds the statements read before it.
std::string readApertureMacro(const std::vector<std::string_view>& parts, ApertureMacro& macro,
                              std::size_t& part) {
    macro.statements.clear();
    // The loop counts in the caller's own `part`, so after a problem it tells which part was at
    // fault.
    for (part = 0; part < parts.size(); ++part) {
        const std::string text = trimmed(parts[part]);
        if (text.empty()) continue;
        MacroStatement statement;
        if (text[0] == '$') {
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos) return "a variable without \"=\"";
            const std::string name = trimmed(std::string_view(text).substr(1, equals - 1));
            int variable = 0;
            for (const char c : name) {
                // The bound is tested before the digit is added, so the highest number to pass is
                // 100009. That keeps the int from overflowing and limits how far
                // evaluateApertureMacro can grow its list of variables.
                if (!isDigit(c) || variable > 10000) return "\"$" + name + "\" is no variable";
                variable = variable * 10 + (c - '0');
            }
            // $0 is refused because the variables count from 1 and are stored at their number less
            // one.
            if (name.empty() || variable == 0) return "\"$" + name + "\" is no variable";
            statement.assignment = true;
            statement.variable = variable;
            // An assignment keeps its expression as its one modifier.
            statement.modifiers.emplace_back();
            const std::string problem = compileExpression(std::string_view(text).substr(equals + 1),
                                                          statement.modifiers[0]);
            if (!problem.empty()) return "$" + name + ": " + problem;
            macro.statements.push_back(std::move(statement));
            continue;
        }
        // The code: digits up to the first comma, or a comment's "0" and its text.
        std::size_t at = 0;
        int code = 0;
        // The bound on `code` keeps a long row of digits from overflowing the int.
        while (at < text.size() && isDigit(text[at]) && code < 1000) {
            code = code * 10 + (text[at] - '0');
            ++at;
        }
        if (at == 0) return "a primitive must begin with its code";
        // Passed over before the comma is asked for, since a comment's text may follow its 0
        // directly.
        if (code == kMacroComment) continue;
        if (formOf(code) == nullptr && code != kMacroOutline)
            return "unknown primitive code " + std::to_string(code);
        const std::string rest = trimmed(std::string_view(text).substr(at));
        if (rest.empty()) return "primitive " + std::to_string(code) + " without modifiers";
        if (rest[0] != ',') return "a comma must follow the primitive code";
        statement.code = code;
        for (const std::string_view field : commaFields(std::string_view(rest).substr(1))) {
            // Added before it is compiled, so the size of the list is the modifier's number,
            // counted from 1, in the message below.
            statement.modifiers.emplace_back();
            const std::string problem = compileExpression(field, statement.modifiers.back());
            if (!problem.empty()) {
                return "modifier " + std::to_string(statement.modifiers.size()) + " of primitive " +
                       std::to_string(code) + ": " + problem;
            }
        }
        macro.statements.push_back(std::move(statement));
    }
    return {};
}

// `primitives` is cleared at the start and holds the ones before the fault after a problem.
// `notes` is added to and never cleared here, so a caller can gather those of several apertures.
std::string evaluateApertureMacro(const ApertureMacro& macro, const std::vector<double>& values,
                                  double unitScale, std::vector<MacroPrimitive>& primitives,
                                  std::vector<std::string>& notes) {
    std::vector<double> variables = values;
    // Kept beside the values because 0 alone does not tell a variable that was given 0 from one
    // that was never set.
    std::vector<bool> set(values.size(), true);
    primitives.clear();
    for (const MacroStatement& statement : macro.statements) {
        if (statement.assignment) {
            double value = 0;
            if (!evaluateExpression(statement.modifiers[0], variables, value))
                return "$" + std::to_string(statement.variable) + ": division by zero";
            // An assignment may skip numbers. With two values given, "$5=1" makes the list five
            // long, and $3 and $4 read as 0 but stay unset.
            if (variables.size() < static_cast<std::size_t>(statement.variable)) {
                variables.resize(static_cast<std::size_t>(statement.variable), 0.0);
                set.resize(variables.size(), false);
            }
            variables[static_cast<std::size_t>(statement.variable) - 1] = value;
            set[static_cast<std::size_t>(statement.variable) - 1] = true;
            continue;
        }
        MacroPrimitive primitive;
        // The old code goes out as the new one, so later steps know one vector line. The messages
        // keep the code as it was written.
        primitive.code = statement.code == kMacroVectorLineOld ? kMacroVectorLine : statement.code;
        const std::string name = "primitive " + std::to_string(statement.code);
        for (const MacroExpression& modifier : statement.modifiers) {
            double value = 0;
            if (!evaluateExpression(modifier, variables, value)) return name + ": division by zero";
            if (!std::isfinite(value)) return name + ": a value beyond range";
            primitive.modifiers.push_back(value);
        }
        const auto count = static_cast<int>(primitive.modifiers.size());
        std::string lengths;
        if (statement.code == kMacroOutline) {
            if (count < 2) return name + ": the vertex count is missing";
            const double vertices = primitive.modifiers[1];
            // Tested while it is still a double, so that the casts to integers below cannot
            // overflow.
            if (vertices != std::floor(vertices) || vertices < 1 || vertices > 100000)
                return name + ": a vertex count of " + std::to_string(vertices);
            // The exposure and the count, then one point more than there are vertices as the first
            // is repeated, then the rotation. Four vertices need 2 + 10 + 1 = 13; 12 pass as an
            // outline without its rotation.
            const int needed = 2 + 2 * (static_cast<int>(vertices) + 1) + 1;
            if (count < needed - 1 || count > needed) {
                return name + ": " + std::to_string(static_cast<int>(vertices)) +
                       " vertices need " + std::to_string(needed) + " modifiers, not " +
                       std::to_string(count);
            }
            if (count == needed - 1) primitive.modifiers.push_back(0);  // no rotation given
            lengths = "--" + std::string(2 * (static_cast<std::size_t>(vertices) + 1), 'L') + "-";
            // Where the x of the last point lies: with four vertices at 10, after the points at 2,
            // 4, 6 and 8.
            const std::size_t last = 2 + 2 * static_cast<std::size_t>(vertices);
            if (primitive.modifiers[2] != primitive.modifiers[last] ||
                primitive.modifiers[3] != primitive.modifiers[last + 1]) {
                notes.push_back("an outline whose last point is not its first");
            }
        } else {
            // Not null for a macro from readApertureMacro, which refuses a code without a form
            // unless it is the outline, handled above.
            const PrimitiveForm& form = *formOf(statement.code);
            if (count < form.fewest) {
                return name + " needs " + std::to_string(form.fewest) + " modifiers, not " +
                       std::to_string(count);
            }
            if (count > form.most) {
                notes.push_back(name + " with more than " + std::to_string(form.most) +
                                " modifiers: the rest are passed over");
                primitive.modifiers.resize(static_cast<std::size_t>(form.most));
            }
            if (count < form.most)
                primitive.modifiers.resize(static_cast<std::size_t>(form.most), 0);
            lengths = form.lengths;
            // A position or a rotation left unset is the usual 0; a size left unset is
            // an aperture definition that gives fewer values than its macro reads.
            const std::string_view sizes = form.sizes;
            // Looks at the expressions and not at their values, since a size can come out as 0 on
            // purpose. The list may be shorter or longer than the form, hence both bounds. One
            // note per primitive is enough.
            for (std::size_t n = 0; n < sizes.size() && n < statement.modifiers.size(); ++n) {
                const int variable = unsetVariable(statement.modifiers[n], set);
                if (sizes[n] == 'S' && variable > 0) {
                    notes.push_back(name + ": a size from $" + std::to_string(variable) +
                                    ", which the aperture definition does not set: read as 0");
                    break;
                }
            }
            if (statement.code == kMacroPolygon) {
                const double vertices = primitive.modifiers[1];
                if (vertices != std::floor(vertices) || vertices < 3 || vertices > 12)
                    return name + ": a polygon of " + std::to_string(vertices) + " vertices";
            }
            if (statement.code == kMacroVectorLineOld)
                notes.push_back("primitive 2, the old code of the vector line 20");
            if (statement.code == kMacroLowerLeftLine)
                notes.push_back(
                    "primitive 22, the lower-left line, which the format no longer has");
        }
        // The moire and the thermal begin with the x of their centre, so their first modifier must
        // not be tested as an exposure.
        const bool hasExposure = statement.code != kMacroMoire && statement.code != kMacroThermal;
        if (hasExposure) {
            const double exposure = primitive.modifiers[0];
            if (exposure != 0 && exposure != 1)
                return name + ": an exposure of " + std::to_string(exposure) + ", not 0 or 1";
        }
        // Runs after the modifiers were filled up or cut, so that each meets its own letter. With
        // a unitScale of 10 a circle of 1, 5, 2, 3, 0 becomes 1, 50, 20, 30, 0.
        for (std::size_t n = 0; n < primitive.modifiers.size() && n < lengths.size(); ++n) {
            if (lengths[n] == 'L') primitive.modifiers[n] *= unitScale;
        }
        if (primitive.code == kMacroMoire) {
            // The rings that fit inside its diameter, and no more than it asks for.
            const std::vector<double>& m = primitive.modifiers;
            // A ring and the gap after it take their widths off the diameter on both sides. A
            // diameter of 100 with 5 and 5 gives a pitch of 20 and room for 5 rings, so 8 asked
            // for become 5. Without a pitch there is nothing to divide by, and the number asked
            // for counts.
            const double pitch = 2 * (m[3] + m[4]);
            const double fit = pitch > 0 ? std::ceil(m[2] / pitch) : m[5];
            const double rings = std::max(0.0, std::min(m[5], fit));
            if (rings > kMostMoireRings) {
                char count[32];
                // Printed as a double, because the number may be too large for an int.
                std::snprintf(count, sizeof count, "%.0f", rings);
                return name + ": a moire of " + count + " rings, more than " +
                       std::to_string(static_cast<int>(kMostMoireRings));
            }
        }
        // Tested before adding, so exactly kMostMacroPrimitives still pass.
        if (primitives.size() == kMostMacroPrimitives)
            return "more than " + std::to_string(kMostMacroPrimitives) + " primitives";
        primitives.push_back(std::move(primitive));
    }
    return {};
}

// Gives the text for the first thermal without a ring, equal diameters included, or an empty text.
// Other primitives are not looked at.
std::string macroExposingNothing(const std::vector<MacroPrimitive>& primitives) {
    for (const MacroPrimitive& p : primitives) {
        // The thermal's ring lies between its outer and its inner diameter.
        if (p.code == kMacroThermal && p.modifiers[3] >= p.modifiers[2])
            return "primitive 7: an inner diameter not below the outer, which exposes nothing";
    }
    return {};
}

// A primitive's own rotation is applied here by turned(), and the aperture's mirror, rotation and
// scale afterwards by Extent. Primitives with an exposure of 0 are left out but take nothing away
// either, so the box can be larger than what remains exposed. Gives false when nothing was added.
bool macroExtent(const std::vector<MacroPrimitive>& primitives, bool mirror, double rotation,
                 double scale, Box& box) {
    Extent extent{{},   false, mirror, std::cos(rotation * kDegree), std::sin(rotation * kDegree),
                  scale};
    for (const MacroPrimitive& p : primitives) {
        const std::vector<double>& m = p.modifiers;
        switch (p.code) {
            case kMacroCircle: {
                if (m[0] == 0) break;
                double tx = 0, ty = 0;
                // The circle's rotation moves its centre about the origin; the circle itself looks
                // the same at any angle.
                turned(m[2], m[3], m[4], tx, ty);
                extent.addCircle(tx, ty, m[1] / 2);
                break;
            }
            case kMacroVectorLine: {
                if (m[0] == 0) break;
                const double dx = m[4] - m[2];
                const double dy = m[5] - m[3];
                const double length = std::hypot(dx, dy);
                // Half the width, at right angles to the line. From (0, 0) to (10, 0) with width 4
                // it is (0, 2), which gives the corners (0, 2), (0, -2), (10, 2) and (10, -2). A
                // line without length has no direction, so the offset is 0 instead of a division
                // by zero.
                const double nx = length > 0 ? -dy / length * m[1] / 2 : 0;
                const double ny = length > 0 ? dx / length * m[1] / 2 : 0;
                const double xs[] = {m[2] + nx, m[2] - nx, m[4] + nx, m[4] - nx};
                const double ys[] = {m[3] + ny, m[3] - ny, m[5] + ny, m[5] - ny};
                for (int n = 0; n < 4; ++n) {
                    double tx = 0, ty = 0;
                    turned(xs[n], ys[n], m[6], tx, ty);
                    extent.add(tx, ty);
                }
                break;
            }
            case kMacroCentreLine:
                if (m[0] != 0) addRectangle(extent, m[3], m[4], m[1], m[2], m[5]);
                break;
            case kMacroLowerLeftLine:
                // addRectangle wants the centre, so half of each size is added to the corner: (10,
                // 20) with 6 by 4 becomes (13, 22).
                if (m[0] != 0)
                    addRectangle(extent, m[3] + m[1] / 2, m[4] + m[2] / 2, m[1], m[2], m[5]);
                break;
            case kMacroOutline: {
                if (m[0] == 0) break;
                const auto vertices = static_cast<std::size_t>(m[1]);
                // Runs up to and including `vertices`, because the closing point is stored too.
                // The rotation is the last modifier, added as 0 when the macro gave none.
                for (std::size_t n = 0; n <= vertices; ++n) {
                    double tx = 0, ty = 0;
                    turned(m[2 + 2 * n], m[3 + 2 * n], m.back(), tx, ty);
                    extent.add(tx, ty);
                }
                break;
            }
            case kMacroPolygon: {
                if (m[0] == 0) break;
                const int vertices = static_cast<int>(m[1]);
                for (int n = 0; n < vertices; ++n) {
                    // The first vertex lies to the right of the centre and the others follow at
                    // equal steps, 60 degrees for six. They are set about the polygon's own centre
                    // first; the rotation then turns them about the macro's origin.
                    const double angle = 360.0 * n / vertices;
                    double vx = 0, vy = 0;
                    turned(m[4] / 2, 0, angle, vx, vy);
                    double tx = 0, ty = 0;
                    turned(m[2] + vx, m[3] + vy, m[5], tx, ty);
                    extent.add(tx, ty);
                }
                break;
            }
            case kMacroMoire: {
                // The outer ring, when there is one, and the two bars of the cross hair
                // with their thickness, turned with it.
                if (m[2] > 0 && m[5] > 0) {
                    double tx = 0, ty = 0;
                    turned(m[0], m[1], m[8], tx, ty);
                    extent.addCircle(tx, ty, m[2] / 2);
                }
                if (m[6] > 0 && m[7] > 0) {
                    // The same bar twice with its sides swapped: a length of 60 and a thickness of
                    // 2 give 60 by 2 and 2 by 60.
                    addRectangle(extent, m[0], m[1], m[7], m[6], m[8]);
                    addRectangle(extent, m[0], m[1], m[6], m[7], m[8]);
                }
                break;
            }
            case kMacroThermal:
                // The one primitive that needs the mirror and the rotation here: the furthest
                // points of its arcs depend on where the image's axes lie.
                addThermal(extent, m, mirror, rotation);
                break;
            default:
                break;
        }
    }
    // Written even when nothing was added; the box then means nothing and the result is false.
    box = extent.box;
    return extent.any;
}
