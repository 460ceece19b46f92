#include "importer/painting/stroke_area.h"

#include "importer/painting/aperture_area.h"
#include "importer/painting/area_drawing.h"
#include "importer/painting/area_operations.h"

// Points of the aperture times chords of the path that a stroke's sweep may take: a
// 60 mil obround along a quarter circle of an inch is some 32,000, and takes a few
// tenths of a second.
constexpr double kMostSweptPoints = 5e4;

namespace {

// The path widened by `radius` tenths of a mil, ends round: a round aperture's stroke.
Area roundStroke(const ClipperLib::Path& path, double radius) {
    Area area;
    if (!(radius > 0)) return area;
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = 1;  // area units: the chords' greatest distance from the circle
    try {
        offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etOpenRound);
        offset.Execute(area, radius * kAreaUnitsPerTenthMil);
    } catch (const ClipperLib::clipperException& fault) {
        throw AreaRangeError(fault.what());
    }
    return area;
}

}  // namespace

ClipperLib::Path strokePath(const ImageObject& stroke) {
    ClipperLib::Path path{checkedAreaPoint(stroke.from)};
    if (stroke.kind == ObjectKind::kArc)
        appendArc(path, stroke.from, stroke.to, stroke.centre, stroke.sweep, stroke.clockwise);
    else
        path.push_back(checkedAreaPoint(stroke.to));
    return path;
}

Area strokeArea(const ShapeTable& table, int shape, const ImageObject& stroke) {
    const ClipperLib::Path path = strokePath(stroke);
    const ApertureShape& aperture = table.shapes[static_cast<std::size_t>(shape)];
    if (aperture.kind == ShapeKind::kCircle && !(aperture.holeX > 0))
        return roundStroke(path, aperture.xSize / 2);
    const Area flash = flashArea(table, shape);
    // The sum makes a quadrilateral of every point of the aperture with every chord of
    // the path: an arc of a large aperture is bounded, as the machine's time is.
    std::size_t points = 0;
    for (const ClipperLib::Path& contour : flash)
        points += contour.size();
    if (static_cast<double>(points) * static_cast<double>(path.size()) > kMostSweptPoints)
        throw AreaRangeError("a stroke of this aperture along this path is too large to paint");
    ClipperLib::Paths swept = movedArea(flash, stroke.from);
    const Area atEnd = movedArea(flash, stroke.to);
    swept.insert(swept.end(), atEnd.begin(), atEnd.end());
    for (const ClipperLib::Path& contour : flash) {
        ClipperLib::Paths sum;
        try {
            ClipperLib::MinkowskiSum(contour, path, sum, false);
        } catch (const ClipperLib::clipperException& fault) {
            throw AreaRangeError(fault.what());
        }
        swept.insert(swept.end(), sum.begin(), sum.end());
    }
    return unitedArea(swept);
}
