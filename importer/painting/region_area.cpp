/*
 * Contour objects extend the last path of the shared region one at a time; the area is then made
 * by filling each path and uniting the fills.
 */
#include "importer/painting/region_area.h"

#include "importer/painting/area_drawing.h"
#include "importer/painting/area_operations.h"

void addContourObject(RegionContours& region, const ImageObject& object) {
    switch (object.kind) {
        case ObjectKind::kContourStart:
            region.contours.push_back({checkedAreaPoint(object.to)});
            break;
        case ObjectKind::kContourLine:
        case ObjectKind::kContourArc:
            // A line or arc with no start before it opens a contour at its own `from`, so back()
            // has a path.
            if (region.contours.empty()) region.contours.push_back({checkedAreaPoint(object.from)});
            if (object.kind == ObjectKind::kContourArc) {
                appendArc(region.contours.back(), object.from, object.to, object.centre,
                          object.sweep, object.clockwise);
            } else {
                region.contours.back().push_back(checkedAreaPoint(object.to));
            }
            break;
        default:
            break;
    }
}

Area regionArea(RegionContours& region) {
    ClipperLib::Paths filled;
    std::size_t contours = 0;
    for (const ClipperLib::Path& contour : region.contours) {
        // Skipped contours stay uncounted, so a lone start beside one real contour still avoids
        // the second union.
        if (contour.size() < 3) continue;
        ++contours;
        // Filled together, two overlapping contours would count 2 in their overlap, which even-odd
        // leaves clear.
        const Area inside = unitedArea({contour}, ClipperLib::pftEvenOdd);
        filled.insert(filled.end(), inside.begin(), inside.end());
    }
    region.contours.clear();
    // One contour's union is the region's area already; several may overlap.
    return contours == 1 ? filled : unitedArea(filled);
}
