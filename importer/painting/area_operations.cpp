/*
 * Combines areas through Clipper and measures, moves and bounds them. Union, difference and
 * intersection each load closed paths into a fresh Clipper and end in one shared execution step,
 * so no state passes between calls. Clipper's exceptions leave as AreaRangeError, whether raised
 * on loading or on execution.
 */
#include "importer/painting/area_operations.h"

#include <algorithm>
#include <exception>

namespace {

Area executed(ClipperLib::Clipper& clipper, ClipperLib::ClipType type,
              ClipperLib::PolyFillType fill) {
    Area result;
    try {
        clipper.Execute(type, result, fill, fill);
    } catch (const ClipperLib::clipperException& fault) {
        throw AreaRangeError(fault.what());
    }
    return result;
}

}  // namespace

Area unitedArea(const ClipperLib::Paths& paths, ClipperLib::PolyFillType fill) {
    ClipperLib::Clipper clipper;
    try {
        // Clipper checks coordinate ranges while paths are added, before executed() runs, so
        // loading needs its own catch.
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    } catch (const ClipperLib::clipperException& fault) {
        throw AreaRangeError(fault.what());
    }
    return executed(clipper, ClipperLib::ctUnion, fill);
}

namespace {

Area combined(const Area& area, const Area& other, ClipperLib::ClipType type) {
    ClipperLib::Clipper clipper;
    try {
        clipper.AddPaths(area, ClipperLib::ptSubject, true);
        clipper.AddPaths(other, ClipperLib::ptClip, true);
    } catch (const ClipperLib::clipperException& fault) {
        throw AreaRangeError(fault.what());
    }
    // With non-zero filling, paths of the same turn that overlap within one operand stay filled;
    // even-odd would cancel them.
    return executed(clipper, type, ClipperLib::pftNonZero);
}

}  // namespace

Area areaDifference(const Area& area, const Area& removed) {
    return combined(area, removed, ClipperLib::ctDifference);
}

Area areaIntersection(const Area& area, const Area& other) {
    return combined(area, other, ClipperLib::ctIntersection);
}

// Sums signed areas: a counter-clockwise 10 by 10 square with a clockwise 4 by 4 hole gives 100 -
// 16 = 84.
double areaSize(const Area& area) {
    double total = 0;
    for (const ClipperLib::Path& path : area)
        total += ClipperLib::Area(path);
    return total;
}

Area movedArea(Area area, Point offset) {
    const ClipperLib::IntPoint by = checkedAreaPoint(offset);
    for (ClipperLib::Path& path : area) {
        for (ClipperLib::IntPoint& point : path) {
            point.X += by.X;
            point.Y += by.Y;
            // Tested after the shift, since a point and an offset each within the limit can add up
            // beyond it.
            if (std::fabs(static_cast<double>(point.X)) > kAreaLimit ||
                std::fabs(static_cast<double>(point.Y)) > kAreaLimit)
                throw AreaRangeError("a coordinate beyond a hundred thousand inches");
        }
    }
    return area;
}

ClipperLib::IntRect areaBounds(const Area& area) {
    ClipperLib::IntRect bounds{0, 0, 0, 0};
    bool any = false;
    for (const ClipperLib::Path& path : area) {
        for (const ClipperLib::IntPoint& p : path) {
            // The first point seeds the box; growing it from the zeros would wrongly take in the
            // origin.
            if (!any) {
                bounds = {p.X, p.Y, p.X, p.Y};
                any = true;
                continue;
            }
            bounds.left = std::min(bounds.left, p.X);
            bounds.right = std::max(bounds.right, p.X);
            bounds.top = std::min(bounds.top, p.Y);
            bounds.bottom = std::max(bounds.bottom, p.Y);
        }
    }
    return bounds;
}
