/*
 * Puts the list together as one string from what the writer and the painting have gathered, and
 * changes neither. One shape index ties the parts together: it picks the aperture in the shape
 * table, its D-code and counts in writer.uses and its tally in painting.painted. The list belongs
 * after finishFlatFile, which works out the writer's extent, and after the last object has been
 * given its D-code. Lengths arrive in tenths of a mil and become mils in milsText.
 */
#include "importer/writing/aperture_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "importer/reading/import_diagnostics.h"

namespace {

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
    // One field of the list, whatever the file names its macro.
    std::string name = shownText(shape.macroName);
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// The D-codes of a Gerber file, the tools of a drill file.
std::string sourcesText(const ApertureShape& shape, bool drill) {
    // Sources 10 and 12 give "D10+D12", or "T10+T12" for a drill file, so merged apertures still
    // fill a single field. A shape without sources gives "-".
    const std::string letter = drill ? "T" : "D";
    std::string text;
    for (const int source : shape.sources)
        text += (text.empty() ? "" : "+") + letter + std::to_string(source);
    return text.empty() ? "-" : text;
}

std::string degreesText(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", degrees);
    std::string shown = text;
    // The point stops the loop, so zeros in front of it stay: "90.0000" becomes "90." and then
    // "90".
    while (shown.back() == '0')
        shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

std::string doneText(const ApertureShape& shape, const ShapeUse& use, bool paint, bool drill) {
    std::string done;
    // The parts are joined with "; " and hold blanks themselves, so this text can only stand as
    // the last field of a line.
    const auto add = [&](const std::string& part) { done += (done.empty() ? "" : "; ") + part; };
    if (shape.sources.size() > 1)
        add(drill ? "merged: tools of one size" : "merged: the same aperture");
    add(paint ? (shape.sources.empty() ? "paint aperture" : "kept; also the paint aperture")
              : "kept");
    if (use.strokes > 0 && shape.holeX > 0) add("its hole does not stroke");
    return done;
}

// The fields after "new": the sources, the template and the sizes.
std::string shapeFields(const ApertureShape& shape, bool drill = false) {
    // No hole reads "0". A macro's hole reads "-" instead, set below after both kinds of hole so
    // that it wins.
    std::string hole = shape.holeX > 0 ? milsText(shape.holeX) : "0";
    if (shape.rectangularHole) hole = milsText(shape.holeX) + "x" + milsText(shape.holeY);
    double xSize = shape.xSize;
    double ySize = shape.ySize;
    if (shape.kind == ShapeKind::kMacro) {
        xSize = shape.extent.maxX - shape.extent.minX;
        ySize = shape.extent.maxY - shape.extent.minY;
        hole = "-";
    }
    const bool polygon = shape.kind == ShapeKind::kPolygon;
    // A polygon shows its rotation even when that is 0, since the angle is part of its template;
    // the other kinds show "-" until they are turned.
    const bool turned = shape.rotation != 0 || polygon;
    return sourcesText(shape, drill) + " " + templateName(shape) + " " + milsText(xSize) + " " +
           milsText(ySize) + " " + hole + " " + (polygon ? std::to_string(shape.vertices) : "-") +
           " " + (turned ? degreesText(shape.rotation) : "-");
}

bool paints(const PaintingReport& painting, int shape) {
    for (const PaintApertureUse& use : painting.apertures) {
        if (use.shape == shape) return true;
    }
    return false;
}

}  // namespace

std::string milsText(double tenthMils) {
    char text[48];
    // Rounds to a ten-thousandth of a mil before printing: 709 tenths become 709000 / 10000 =
    // 70.9. Adding 0.0 turns a negative zero into a plain one, so a tiny negative length reads "0"
    // and not "-0".
    std::snprintf(text, sizeof text, "%.4f", std::round(tenthMils * 1000) / 10000 + 0.0);
    std::string shown = text;
    while (shown.back() == '0')
        shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

std::string paintAperturesText(const FlatWriter& writer, const PaintingReport& painting) {
    // Collected before anything is written, because the stroke counts are added only when more
    // than one aperture painted.
    std::vector<const PaintApertureUse*> used;
    for (const PaintApertureUse& use : painting.apertures) {
        // A negative shape has no entry in writer.uses and would index outside it below.
        if (use.shape >= 0 && use.strokes > 0) used.push_back(&use);
    }
    std::string text;
    for (const PaintApertureUse* use : used) {
        if (!text.empty()) text += ", ";
        // The D-code is read from the writer, so the shape must have been numbered by now. A
        // square aperture with unequal sides is worded as a rectangle with both sizes.
        text += "D" + std::to_string(writer.uses[static_cast<std::size_t>(use->shape)].code) +
                " (" +
                (use->square ? (use->width == use->height ? "square " + milsText(use->width)
                                                          : "rectangle " + milsText(use->width) +
                                                                " x " + milsText(use->height))
                             : milsText(use->width)) +
                " mil)";
        if (used.size() > 1)
            text += ": " + std::to_string(use->strokes) + (use->strokes == 1 ? " stroke" : " strokes");
    }
    return text;
}

std::string apertureListText(const FlatWriter& writer, const PaintingReport& painting,
                             const std::string& flatName, const LayerAdvice& advice) {
    const SourceFacts& facts = *writer.facts;
    std::string text = "# kxd aperture list of " + writer.sourceName + ": the D-codes of " +
                       flatName + ", sizes in mils\n";
    text += "# source units " + facts.units;
    if (!facts.format.empty()) text += ", format " + facts.format;
    text += "\n# " + advice.text + "\n";
    if (facts.drill) {
        text +=
            "# drill file: each hole a flash of its tool's size, each slot a stroke of its "
            "width; one D-code a size, smallest first; flashes are holes, strokes slots\n";
    }
    if (writer.extent.any) {
        const Box& b = writer.extent.box;
        // The box is in the source's coordinates, and the shift takes it to those of the flat
        // file: a left edge at -200 tenths with a shift of 200 reads 0.
        text += "# image extent in the flat file, mils: x " + milsText(b.minX + writer.shiftX) +
                " to " + milsText(b.maxX + writer.shiftX) + ", y " +
                milsText(b.minY + writer.shiftY) + " to " + milsText(b.maxY + writer.shiftY) + "\n";
    }
    if (writer.shiftX != 0 || writer.shiftY != 0) {
        text += "# image moved by x " + milsText(static_cast<double>(writer.shiftX)) + ", y " +
                milsText(static_cast<double>(writer.shiftY)) + " mils (--origin)\n";
    }
    const ShapeTable& shapes = *writer.shapes;
    const std::string apertures = paintAperturesText(writer, painting);
    if (!apertures.empty()) {
        const PaintingTotals& totals = painting.totals;
        // paintAperturesText writes ": " only in front of a stroke count, which it gives only for
        // several apertures. A change to its wording has to keep that true, or the separator
        // chosen here goes wrong.
        const bool several = apertures.find(": ") != std::string::npos;
        text += "# painted with " + apertures + (several ? "; " : ": ") +
                std::to_string(totals.strokes) + " strokes, " + std::to_string(totals.areas) +
                " areas";
        if (totals.cut > 0)
            text += ", " + std::to_string(totals.cut) + " of them cut by clear objects";
        if (totals.narrowParts > 0)
            text += ", " + std::to_string(totals.narrowParts) +
                    " parts narrower than the paint aperture along their centre lines";
        if (totals.hairlines > 0)
            text += ", " + std::to_string(totals.hairlines) +
                    " hairlines thinner than a tenth of it left clear";
        text += "\n";
    }
    if (facts.regions > 0) text += "# regions: " + std::to_string(facts.regions) + ", painted\n";
    if (facts.clearObjects > 0) {
        text += "# objects of clear polarity: " + std::to_string(facts.clearObjects) +
                ", taken away from the dark ones before them\n";
    }
    if (facts.negativeImage)
        text += "# the source is a negative image: its dark box less the objects, painted\n";
    // painting.painted runs parallel to the shape table, so the same index serves both.
    for (std::size_t index = 0; index < painting.painted.size(); ++index) {
        const PaintedUse& use = painting.painted[index];
        // A shape with no painted flash or stroke gets no note.
        if (use.flashes == 0 && use.strokes == 0) continue;
        text += "# painted: " + shapeFields(shapes.shapes[index]) + " " +
                std::to_string(use.flashes) + " " + std::to_string(use.strokes) + "\n";
    }
    text +=
        "# new source template x_mils y_mils hole_mils vertices rotation flashes strokes done\n";
    // Lines follow the order in which the shapes were numbered. With ktx's shape table that need
    // not be ascending, since nextCode first looks for an entry that already holds the same
    // aperture.
    for (std::size_t n = 0; n < writer.codeShapes.size(); ++n) {
        const auto index = static_cast<std::size_t>(writer.codeShapes[n]);
        const ShapeUse& use = writer.uses[index];
        text += "D" + std::to_string(use.code) + " " +
                shapeFields(shapes.shapes[index], facts.drill) + " " + std::to_string(use.flashes) +
                " " + std::to_string(use.strokes) + " " +
                doneText(shapes.shapes[index], use, paints(painting, static_cast<int>(index)),
                         facts.drill) +
                "\n";
    }
    return text;
}
