/*
 * Each object first widens the image's extent, then either adds to the contours of the region
 * being gathered or takes the next sequence number. One that clears leaves its area and bounds in
 * the shared ClearAreas, while a dark one leaves only its number used up. Polygon work runs inside
 * onPolygons, so a range error is reported at the object's own place. indexClearAreas then sorts
 * the finished list into grid cells, so it has to run after the last take.
 */
#include "importer/painting/clear_areas.h"

#include <algorithm>

#include "importer/painting/area_operations.h"
#include "importer/painting/area_range.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntRect;

bool isContour(ObjectKind kind) {
    return kind == ObjectKind::kContourStart || kind == ObjectKind::kContourLine ||
           kind == ObjectKind::kContourArc;
}

}  // namespace

void ClearCollector::take(const ImageObject& object) {
    const ShapeTable& shapes = record_.shapes;
    addObject(clears_.extent, shapes, object);
    // A stroke of an aperture that is not round is painted where it sweeps, which an arc
    // of it may take beyond its ends' boxes: the extent (for --origin) holds the sweep.
    if (object.kind == ObjectKind::kArc &&
        shapes.shapes[static_cast<std::size_t>(object.shape)].kind != ShapeKind::kCircle) {
        onPolygons(diagnostics_, object.place, [&] {
            const IntRect b = areaBounds(objectArea(shapes, object));
            const Point low = imagePoint({b.left, b.top});
            const Point high = imagePoint({b.right, b.bottom});
            addPoint(clears_.extent, low.x, low.y);
            addPoint(clears_.extent, high.x, high.y);
        });
    }
    if (isContour(object.kind)) {
        onPolygons(diagnostics_, object.place, [&] { addContourObject(region_, object); });
        return;
    }
    // Contour pieces have returned above, so a whole region uses one number, taken at its end.
    // Dark objects count too, which keeps the numbers usable as an order between dark and clear.
    const long sequence = sequence_++;
    const bool negative = record_.facts.negativeImage;
    clears_.negative = clears_.negative || negative;
    // A negative image swaps the two: an object marked dark there clears, and one marked clear is
    // dark.
    const bool dark = object.dark != negative;
    onPolygons(diagnostics_, object.place, [&] {
        Area area;
        if (object.kind == ObjectKind::kRegionEnd) {
            // A dark region cuts nothing: its contours go without their union, which for
            // a pour is the costliest of the file's.
            if (dark) {
                // Emptied even though unused, or these contours would be joined to the next
                // region's.
                region_.contours.clear();
                return;
            }
            area = regionArea(region_);
        } else if (!dark) {
            area = areaOf(flashes_, shapes, object);
        }
        if (dark || area.empty()) return;
        // Measured before the area is moved into the list.
        const IntRect bounds = areaBounds(area);
        clears_.areas.push_back({sequence, std::move(area), bounds});
    });
}

void indexClearAreas(ClearAreas& clears) {
    if (clears.areas.empty()) return;
    clears.bounds = clears.areas.front().bounds;
    for (const ClearArea& clear : clears.areas) {
        clears.bounds.left = std::min(clears.bounds.left, clear.bounds.left);
        clears.bounds.top = std::min(clears.bounds.top, clear.bounds.top);
        clears.bounds.right = std::max(clears.bounds.right, clear.bounds.right);
        clears.bounds.bottom = std::max(clears.bounds.bottom, clear.bounds.bottom);
    }
    // Up to 128 cells each way: a clear object is found among its neighbours only.
    constexpr int kCells = 128;
    // Bounds include both ends, so the 1 added keeps a single point from having no width.
    const cInt width = clears.bounds.right - clears.bounds.left + 1;
    const cInt height = clears.bounds.bottom - clears.bounds.top + 1;
    // Rounded up, so neither side exceeds 128 cells: a width of 1000 gives cells of 8 and 125
    // columns, and the last offset, 999, falls in column 124.
    clears.cellSize = std::max<cInt>(1, (std::max(width, height) + kCells - 1) / kCells);
    clears.columns = static_cast<int>((width + clears.cellSize - 1) / clears.cellSize);
    clears.rows = static_cast<int>((height + clears.cellSize - 1) / clears.cellSize);
    clears.cells.assign(static_cast<std::size_t>(clears.columns * clears.rows), {});
    for (std::size_t index = 0; index < clears.areas.size(); ++index) {
        const IntRect& b = clears.areas[index].bounds;
        const auto cell = [&](cInt value, cInt low) {
            return static_cast<int>((value - low) / clears.cellSize);
        };
        for (int row = cell(b.top, clears.bounds.top); row <= cell(b.bottom, clears.bounds.top);
             ++row) {
            for (int column = cell(b.left, clears.bounds.left);
                 column <= cell(b.right, clears.bounds.left); ++column) {
                // An area is listed in every cell its bounds touch, so a search over several cells
                // can meet the same index twice. Within one cell the indices ascend.
                clears.cells[static_cast<std::size_t>(row * clears.columns + column)].push_back(
                    static_cast<int>(index));
            }
        }
    }
}
