/*
 * Renders the text list that describes the D-codes of a flat file: header lines that open with
 * "#", then one row per entry of writer.codeShapes, in that order. Each entry is an index into
 * both the shape table and the use table, which must therefore run parallel. The small helpers
 * turn one shape or number into one column. Columns are parted by single blanks, so free text with
 * blanks stands only in the last one, which doneText fills.
 */
#include "importer/aperture_list.h"

#include <cmath>
#include <cstdio>

namespace {

// A macro leaves the switch and is listed by its own name. Blanks and tabs in it become
// underscores, as a raw blank would split the column: "THERMAL 4" reads "THERMAL_4".
std::string templateName(const ApertureShape& shape) {
    switch (shape.kind) {
        case ShapeKind::kCircle:
            return "C";
        case ShapeKind::kRectangle:
            return "R";
        case ShapeKind::kObround:
            return "O";
        case ShapeKind::kPolygon:
            return "P";
        case ShapeKind::kMacro:
            break;
    }
    std::string name;
    for (const char c : shape.macroName)
        name += c == ' ' || c == '\t' ? '_' : c;
    return name;
}

// Sources 10 and 14 of one shape read "D10+D14"; a shape without sources still fills its column,
// with "-".
std::string sourcesText(const ApertureShape& shape) {
    std::string text;
    for (const int source : shape.sources)
        text += (text.empty() ? "D" : "+D") + std::to_string(source);
    return text.empty() ? "-" : text;
}

std::string degreesText(double degrees) {
    char text[32];
    // The format always prints a point, so stripping zeros stops there and spares the whole part:
    // 90 goes from "90.0000" over "90." to "90".
    std::snprintf(text, sizeof text, "%.4f", degrees);
    std::string shown = text;
    while (shown.back() == '0')
        shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

// Remarks gather in a fixed order: merging, then what became of the shape, then its strokes. An
// unturned circle merged from two sources reads "merged: the same aperture; kept".
std::string doneText(const ApertureShape& shape, const ShapeUse& use) {
    std::string done;
    const auto add = [&](const std::string& part) { done += (done.empty() ? "" : "; ") + part; };
    if (shape.sources.size() > 1) add("merged: the same aperture");
    switch (shape.kind) {
        case ShapeKind::kCircle:
        case ShapeKind::kRectangle:
        case ShapeKind::kObround:
            if (shape.rotation != 0) {
                add("turned " + degreesText(shape.rotation) +
                    " degrees: flashed unturned with its own "
                    "D-code; painting it comes later");
            } else {
                add("kept");
            }
            break;
        case ShapeKind::kPolygon:
            add("polygon: flashed with its own D-code; painting it comes later");
            break;
        case ShapeKind::kMacro: {
            std::string text = "macro: flashed with its own D-code";
            if (shape.orientation.mirror) text += ", mirrored";
            if (shape.orientation.rotation != 0)
                text += ", turned " + degreesText(shape.orientation.rotation) + " degrees";
            if (shape.orientation.scale != 1)
                text += ", scaled " + degreesText(shape.orientation.scale);
            add(text + "; painting it comes later");
            break;
        }
    }
    // The stroke remarks are added to the ones above, never in their place; an aperture that only
    // flashes gets none of them.
    if (use.strokes > 0 && shape.kind == ShapeKind::kRectangle && shape.rotation == 0)
        add("strokes sweep the rectangle along the line, as the format defines");
    if (use.strokes > 0 && shape.kind != ShapeKind::kCircle && shape.kind != ShapeKind::kRectangle)
        add("stroked, which the format allows with circles and rectangles only");
    if (use.strokes > 0 && shape.holeX > 0) add("its hole does not stroke");
    return done;
}

}  // namespace

std::string milsText(double tenthMils) {
    char text[48];
    // Converts tenths of a mil to mils and rounds to four decimals in one step: 125 becomes
    // 125000, then 12.5. Adding 0.0 turns a negative zero into a plain one, so -0.0001 prints "0"
    // and not "-0".
    std::snprintf(text, sizeof text, "%.4f", std::round(tenthMils * 1000) / 10000 + 0.0);
    std::string shown = text;
    while (shown.back() == '0')
        shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

std::string apertureListText(const FlatWriter& writer, const std::string& flatName,
                             const LayerAdvice& advice) {
    const SourceFacts& facts = *writer.facts;
    std::string text = "# kxd aperture list of " + writer.sourceName + ": the D-codes of " +
                       flatName + ", sizes in mils\n";
    text += "# source units " + facts.units;
    if (!facts.format.empty()) text += ", format " + facts.format;
    text += "\n# " + advice.text + "\n";
    // The box holds positions before the move, in tenths of a mil like the shift, so the two are
    // added before conversion: minX 500 with shiftX 250 prints 75.
    if (writer.extent.any) {
        const Box& b = writer.extent.box;
        text += "# image extent in the flat file, mils: x " + milsText(b.minX + writer.shiftX) +
                " to " + milsText(b.maxX + writer.shiftX) + ", y " +
                milsText(b.minY + writer.shiftY) + " to " + milsText(b.maxY + writer.shiftY) + "\n";
    }
    if (writer.shiftX != 0 || writer.shiftY != 0) {
        text += "# image moved by x " + milsText(static_cast<double>(writer.shiftX)) + ", y " +
                milsText(static_cast<double>(writer.shiftY)) + " mils (--origin)\n";
    }
    if (facts.regions > 0)
        text +=
            "# not exposed: " + std::to_string(facts.regions) + " regions (painting comes later)\n";
    if (facts.clearObjects > 0) {
        text += "# not exposed: " + std::to_string(facts.clearObjects) +
                " objects of clear polarity (painting comes later)\n";
    }
    if (facts.negativeImage)
        text += "# the source is a negative image, written here as a positive one\n";
    text +=
        "# new source template x_mils y_mils hole_mils vertices rotation flashes strokes done\n";
    for (std::size_t n = 0; n < writer.codeShapes.size(); ++n) {
        const auto index = static_cast<std::size_t>(writer.codeShapes[n]);
        const ApertureShape& shape = writer.shapes->shapes[index];
        const ShapeUse& use = writer.uses[index];
        std::string hole = shape.holeX > 0 ? milsText(shape.holeX) : "0";
        if (shape.rectangularHole) hole = milsText(shape.holeX) + "x" + milsText(shape.holeY);
        double xSize = shape.xSize;
        double ySize = shape.ySize;
        // A macro's size is the width and height of its extent. This block must follow the hole
        // lines, since its "-" replaces what they chose.
        if (shape.kind == ShapeKind::kMacro) {
            xSize = shape.extent.maxX - shape.extent.minX;
            ySize = shape.extent.maxY - shape.extent.minY;
            hole = "-";
        }
        const bool polygon = shape.kind == ShapeKind::kPolygon;
        // A polygon prints its rotation even when it is 0; other shapes show "-" when unturned. A
        // macro's orientation is told by doneText instead.
        const bool turned = shape.rotation != 0 || polygon;
        text += "D" + std::to_string(use.code) + " " + sourcesText(shape) + " " +
                templateName(shape) + " " + milsText(xSize) + " " + milsText(ySize) + " " + hole +
                " " + (polygon ? std::to_string(shape.vertices) : "-") + " " +
                (turned ? degreesText(shape.rotation) : "-") + " " + std::to_string(use.flashes) +
                " " + std::to_string(use.strokes) + " " + doneText(shape, use) + "\n";
    }
    return text;
}
