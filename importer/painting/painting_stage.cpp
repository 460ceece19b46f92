/*
 * Supplies the decisions and cached results the stage template uses for each object: whether it
 * can go on unpainted, which later clear areas touch it, what they leave of it, and which strokes
 * expose the rest. All steps share one PaintingState, whose caches fill as objects arrive, so a
 * result found for one object serves later ones. An area is cut first, then measured against the
 * stroke limit, then painted. Its strokes are checked again before they are held, and its narrow
 * parts and hairlines are reported last. Object sequence numbers must run as those of the clear
 * areas do, since only their comparison decides what cuts what.
 */
#include "importer/painting/painting_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>

#include "importer/painting/ktx_shapes.h"
#include "importer/painting/aperture_area.h"
#include "importer/painting/area_operations.h"
#include "importer/painting/flash_plan.h"
#include "importer/painting/wheel_match.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntRect;

IntRect boundsOf(const ImageExtent& extent) {
    const ClipperLib::IntPoint low = areaPoint({extent.box.minX, extent.box.minY});
    const ClipperLib::IntPoint high = areaPoint({extent.box.maxX, extent.box.maxY});
    // Widened by a unit each way for the rounding of the polygons' points.
    return {low.X - 1, low.Y - 1, high.X + 1, high.Y + 1};
}

// Boxes that merely touch count as overlapping. A false hit costs one needless clip, while a miss
// would leave copper where a clear object should have removed it.
bool overlap(const IntRect& a, const IntRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The width is kept in tenths of a mil and shown in mils: 50 prints as 5, 75 as 7.5.
std::string paintWidthText(const PaintingState& state) {
    char width[32];
    std::snprintf(width, sizeof width, "%g", state.settings.paintWidth() / 10);
    return width;
}

// Painting happens in the writing reading only, which is quiet when an earlier reading
// has given the file's own warnings.
void warnOfPainting(PaintingState& state, SourcePlace place, std::string_view kind,
                    const std::string& message) {
    Diagnostics& diagnostics = state.diagnostics;
    const bool quiet = diagnostics.quiet;
    diagnostics.quiet = false;
    warn(diagnostics, place, "", kind, message);
    diagnostics.quiet = quiet;
}

// Adds the coming strokes to those already counted; reaching the limit exactly is still allowed.
// The sum is made in double because the estimate for a large area need not be a whole number.
void checkPaintingBound(const PaintingState& state, double strokes, const ImageObject& object) {
    if (static_cast<double>(state.report.totals.strokes) + strokes <= state.strokeLimit) return;
    char bound[32];
    std::snprintf(bound, sizeof bound, "%.0f", state.strokeLimit);
    fail(state.diagnostics, object.place, "",
         std::string("painting this would take more than ") + bound +
             " strokes of the paint aperture: choose a wider one (--paint-width)");
}

}  // namespace

namespace painting_steps {

// The region end is deliberately not among these. Contour objects are only collected, without
// taking a sequence number, and it is the region end that takes one and gets painted.
bool isContour(ObjectKind kind) {
    return kind == ObjectKind::kContourStart || kind == ObjectKind::kContourLine ||
           kind == ObjectKind::kContourArc;
}

IntRect objectBounds(const ShapeTable& shapes, const ImageObject& object) {
    ImageExtent extent;
    addObject(extent, shapes, object);
    return boundsOf(extent);
}

// Looks up the grid cells under the box instead of testing every clear area, so the cost follows
// the size of the object and not the number of clear objects in the file.
std::vector<const ClearArea*> laterClears(PaintingState& state, const IntRect& bounds,
                                          long sequence) {
    std::vector<const ClearArea*> found;
    const ClearAreas* clears = state.clears;
    if (clears == nullptr || clears->areas.empty() || !overlap(bounds, clears->bounds))
        return found;
    if (state.stamps.size() != clears->areas.size()) state.stamps.assign(clears->areas.size(), 0);
    // Each search gets its own number, so the stamps need no clearing between searches. Counting
    // starts at 1, which keeps the initial 0 meaning never found.
    ++state.stamp;
    // The object may reach past the grid, so the index is clamped to it. With a cell size of 100,
    // a low edge of 0 and 5 columns, 250 falls in column 2, while 900 would give 9 and becomes 4.
    const auto cell = [&](cInt value, cInt low, int count) {
        return static_cast<int>(
            std::clamp<cInt>((value - low) / clears->cellSize, 0, static_cast<cInt>(count - 1)));
    };
    const int firstColumn = cell(bounds.left, clears->bounds.left, clears->columns);
    const int lastColumn = cell(bounds.right, clears->bounds.left, clears->columns);
    const int firstRow = cell(bounds.top, clears->bounds.top, clears->rows);
    const int lastRow = cell(bounds.bottom, clears->bounds.top, clears->rows);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            for (const int index :
                 clears->cells[static_cast<std::size_t>(row * clears->columns + column)]) {
                // A clear area listed in several cells is met several times; the stamp lets it
                // through once, so its polygons are not added twice to what is removed.
                int& seen = state.stamps[static_cast<std::size_t>(index)];
                if (seen == state.stamp) continue;
                seen = state.stamp;
                const ClearArea& clear = clears->areas[static_cast<std::size_t>(index)];
                // Strictly later: a clear object does not affect what is drawn after it. The
                // negative box passes -1, so every clear area numbered from 0 up can cut it.
                if (clear.sequence > sequence && overlap(bounds, clear.bounds))
                    found.push_back(&clear);
            }
        }
    }
    return found;
}

// Takes the area by value so that an untouched one is returned without clipping. Otherwise the
// polygons of all the clear areas found are gathered and subtracted in a single operation.
Area cutArea(PaintingState& state, Area area, long sequence) {
    const std::vector<const ClearArea*> clears = laterClears(state, areaBounds(area), sequence);
    if (clears.empty()) return area;
    Area removed;
    for (const ClearArea* clear : clears)
        removed.insert(removed.end(), clear->area.begin(), clear->area.end());
    return areaDifference(area, removed);
}

// The answer is remembered by shape and by flash or stroke, so it may depend only on those and on
// the settings. Anything particular to one object, such as its position, would give wrong answers
// for later objects of the same shape.
bool exposedAsItIs(const PaintingState& state, const ImageObject& object) {
    const ShapeTable& shapes = state.record.shapes;
    const ApertureShape& shape = shapes.shapes[static_cast<std::size_t>(object.shape)];
    const PaintingSettings& settings = state.settings;
    const bool kpxWheel = !settings.forKtx && settings.wheel != nullptr;
    if (object.kind != ObjectKind::kFlash) {
        return shape.kind == ShapeKind::kCircle &&
               (!kpxWheel || wheelExposes(*settings.wheel, shape, true));
    }
    if (settings.forKtx) return ktxSays(shape, shapes);
    // No aperture of the wheel has a hole.
    const bool standard = (shape.kind == ShapeKind::kCircle ||
                           (shape.kind == ShapeKind::kRectangle && shape.rotation == 0)) &&
                          shape.holeX == 0;
    return standard && (!kpxWheel || wheelExposes(*settings.wheel, shape, false));
}

// Pens are entered lazily, so one that paints nothing adds no aperture to the table. Afterwards
// the stored index is returned.
int paintApertureShape(PaintingState& state, int pen) {
    PaintApertureUse& use = state.report.apertures[static_cast<std::size_t>(pen)];
    if (use.shape >= 0) return use.shape;
    ShapeTable& table = state.record.shapes;
    ApertureDefinition definition;
    definition.kind = use.square ? Template::kRectangle : Template::kCircle;
    definition.name = use.square ? "R" : "C";
    definition.values = use.square ? std::vector<double>{use.width, use.height}
                                   : std::vector<double>{use.width};
    definition.unitScale = 1;
    table.definitions.push_back(std::move(definition));
    // The definition must already be in the table, as the shape is made from its index, the last
    // one.
    use.shape = shapeOf(table, static_cast<int>(table.definitions.size()) - 1, Orientation{}, 0);
    if (pen == 0) state.report.paintShape = use.shape;
    return use.shape;
}

// Takes the difference of the two angles in the direction of travel and brings it into range by
// whole turns. From 90 to 0 degrees clockwise gives 90; counterclockwise the difference is -90,
// which becomes 270.
double bendSweep(Point from, Point to, Point centre, bool clockwise) {
    constexpr double kTurn = 2 * std::numbers::pi;
    if (from.x == to.x && from.y == to.y) return kTurn;
    const double start = std::atan2(from.y - centre.y, from.x - centre.x);
    const double end = std::atan2(to.y - centre.y, to.x - centre.x);
    double sweep = clockwise ? start - end : end - start;
    while (sweep <= 0)
        sweep += kTurn;
    while (sweep > kTurn)
        sweep -= kTurn;
    return sweep;
}

void checkPaintingBound(const PaintingState& state, const Area& area, const ImageObject& object) {
    const IntRect bounds = areaBounds(area);
    const double side =
        static_cast<double>(std::max(bounds.right - bounds.left, bounds.bottom - bounds.top));
    ::checkPaintingBound(state, side / (0.8 * state.settings.paintWidth() * kAreaUnitsPerTenthMil),
                         object);
}

void checkPaintingStrokes(const PaintingState& state, const Painting& painting,
                          const ImageObject& object) {
    // A path of n points makes n - 1 moves, and a single point makes one flash, matching how the
    // stage counts them when it holds them. Checking first means a painting over the limit fails
    // before any of it is held.
    double segments = 0;
    for (const PaintStroke& path : painting.strokes)
        segments += path.points.size() > 1 ? static_cast<double>(path.points.size() - 1) : 1;
    ::checkPaintingBound(state, segments, object);
}

void notePainting(PaintingState& state, const Painting& painting, const ImageObject& object,
                  int shape) {
    PaintingTotals& totals = state.report.totals;
    ++totals.areas;
    if (painting.narrowParts > 0) {
        totals.narrowParts += painting.narrowParts;
        warnOfPainting(state, object.place, "narrow",
                       "a shape narrower than the paint aperture (" + paintWidthText(state) +
                           " mil): exposed along its centre line, wider than it is");
    }
    if (painting.hairlines > 0) {
        totals.hairlines += painting.hairlines;
        warnOfPainting(state, object.place, "hairline",
                       "a shape thinner than a tenth of the paint aperture (" +
                           paintWidthText(state) + " mil): left clear");
    }
    if (shape >= 0) {
        std::vector<PaintedUse>& painted = state.report.painted;
        // The list grows only as far as the highest shape painted, so a reader must expect it to
        // be shorter than the shape table.
        if (painted.size() <= static_cast<std::size_t>(shape))
            painted.resize(static_cast<std::size_t>(shape) + 1);
        PaintedUse& use = painted[static_cast<std::size_t>(shape)];
        ++(object.kind == ObjectKind::kFlash ? use.flashes : use.strokes);
    }
}

const Painting& flashPainting(PaintingState& state, const ImageObject& flash) {
    const auto shape = static_cast<std::size_t>(flash.shape);
    if (state.flashPaintings.size() <= shape) state.flashPaintings.resize(shape + 1);
    // An empty optional means not made yet, whereas a Painting without strokes is a finished
    // result for a shape that exposes nothing. The returned reference lasts until a later call
    // grows the vector.
    std::optional<Painting>& painting = state.flashPaintings[shape];
    if (!painting) {
        const Area area = flashArea(state.record.shapes, flash.shape);
        if (!area.empty()) checkPaintingBound(state, area, flash);
        // A shape the pens make whole (a ring, a rounded rectangle) takes a handful of
        // moves where painting it takes a loop and hatching. The pens may be off the
        // shape's sizes as the wheel's own apertures may be off a pad's (5 %, half of it
        // on each side), up to a mil.
        std::optional<Painting> plan;
        if (!area.empty()) {
            const ClipperLib::IntRect b = areaBounds(area);
            const double side = static_cast<double>(std::min(b.right - b.left, b.bottom - b.top));
            // For a pad whose smaller side is 60 mils, 2.5 % is 1.5 mils, which the upper limit
            // brings down to 1.
            const double tolerance = std::clamp(kLargestMismatch / 2 * side, kFlashPlanTolerance,
                                                10 * kAreaUnitsPerTenthMil);
            plan = flashPlan(area, state.settings.pens, tolerance);
        }
        if (plan) {
            painting = std::move(*plan);
        } else {
            painting = area.empty() ? Painting{} : paintWithPens(area, state.settings.pens);
        }
    }
    return *painting;
}

// Mixes in the size of each path, so the same points divided differently hash differently. Order
// matters too: a polygon that starts at another corner gets another key and is painted anew.
std::size_t areaKey(const Area& area) {
    std::size_t key = area.size();
    if (area.empty() || area[0].empty()) return key;
    const ClipperLib::IntPoint first = area[0][0];
    const auto mix = [&key](std::uint64_t value) {
        key ^= static_cast<std::size_t>(value + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2));
    };
    for (const ClipperLib::Path& path : area) {
        mix(path.size());
        for (const ClipperLib::IntPoint p : path) {
            mix(static_cast<std::uint64_t>(p.X - first.X));
            mix(static_cast<std::uint64_t>(p.Y - first.Y));
        }
    }
    return key;
}

bool keepsPainting(const Area& area) {
    std::size_t points = 0;
    for (const ClipperLib::Path& path : area)
        points += path.size();
    return points <= kMostKeptAreaPoints;
}

// The area and its first path must not be empty, since the first point is read at once; the
// callers return early on an empty area. Use the returned reference before the next call, which
// may move or overwrite the kept paintings.
const Painting& areaPainting(PaintingState& state, const Area& area, const ImageObject& object,
                             ClipperLib::IntPoint& offset) {
    offset = area[0][0];
    const Area moved = movedArea(area, imagePoint({-offset.X, -offset.Y}));
    const std::size_t key = areaKey(moved);
    for (const PaintingState::KeptPainting& kept : state.keptPaintings) {
        // Equal keys do not prove equal areas, so the points are compared as well; a collision
        // would otherwise paint the wrong shape.
        if (kept.key == key && kept.area == moved) return kept.painting;
    }
    checkPaintingBound(state, moved, object);
    PaintingState::KeptPainting made{key, moved, paintWithPens(moved, state.settings.pens)};
    std::vector<PaintingState::KeptPainting>& kept = state.keptPaintings;
    if (kept.size() < kPaintingsKept) {
        kept.push_back(std::move(made));
        return kept.back().painting;
    }
    // Once all places are taken they are replaced in turn, 0, 1, 2, 3 and then 0 again, so the
    // oldest painting goes first, however recently it was used.
    PaintingState::KeptPainting& replaced = kept[state.nextKeptPainting];
    state.nextKeptPainting = (state.nextKeptPainting + 1) % kPaintingsKept;
    replaced = std::move(made);
    return replaced.painting;
}

// Needs the clear areas to be present and their extent to hold something; the stage checks both
// before calling. The margin is added in image units, before the conversion to area units.
Area negativeBox(const PaintingState& state) {
    const ImageExtent& extent = state.clears->extent;
    const ClipperLib::IntPoint low =
        areaPoint({extent.box.minX - kNegativeMargin, extent.box.minY - kNegativeMargin});
    const ClipperLib::IntPoint high =
        areaPoint({extent.box.maxX + kNegativeMargin, extent.box.maxY + kNegativeMargin});
    return Area{{low, {high.X, low.Y}, high, {low.X, high.Y}}};
}

}  // namespace painting_steps
