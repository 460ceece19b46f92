#include "importer/painting/painting_stage.h"

#include <algorithm>
#include <cmath>

#include "importer/ktx_shape_file.h"
#include "importer/painting/aperture_area.h"
#include "importer/painting/area_operations.h"
#include "importer/painting/area_painting.h"
#include "importer/painting/area_range.h"
#include "importer/painting/object_area.h"
#include "importer/painting/wheel_match.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntRect;

bool isContour(ObjectKind kind) {
    return kind == ObjectKind::kContourStart || kind == ObjectKind::kContourLine ||
           kind == ObjectKind::kContourArc;
}

IntRect boundsOf(const Area& area) {
    IntRect bounds{0, 0, 0, 0};
    bool any = false;
    for (const ClipperLib::Path& path : area) {
        for (const ClipperLib::IntPoint& p : path) {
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

IntRect boundsOf(const ImageExtent& extent) {
    const ClipperLib::IntPoint low = areaPoint({extent.box.minX, extent.box.minY});
    const ClipperLib::IntPoint high = areaPoint({extent.box.maxX, extent.box.maxY});
    // Widened by a unit each way for the rounding of the polygons' points.
    return {low.X - 1, low.Y - 1, high.X + 1, high.Y + 1};
}

bool overlap(const IntRect& a, const IntRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The box that holds the object with its aperture, in area units.
IntRect objectBounds(const ShapeTable& shapes, const ImageObject& object) {
    ImageExtent extent;
    addObject(extent, shapes, object);
    return boundsOf(extent);
}

// The clear areas after `sequence` whose bounds meet `bounds`.
std::vector<const ClearArea*> laterClears(PaintingStage& stage, const IntRect& bounds,
                                          long sequence) {
    std::vector<const ClearArea*> found;
    const ClearAreas* clears = stage.clears;
    if (clears == nullptr || clears->areas.empty() || !overlap(bounds, clears->bounds))
        return found;
    if (stage.stamps.size() != clears->areas.size()) stage.stamps.assign(clears->areas.size(), 0);
    ++stage.stamp;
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
                int& seen = stage.stamps[static_cast<std::size_t>(index)];
                if (seen == stage.stamp) continue;
                seen = stage.stamp;
                const ClearArea& clear = clears->areas[static_cast<std::size_t>(index)];
                if (clear.sequence > sequence && overlap(bounds, clear.bounds))
                    found.push_back(&clear);
            }
        }
    }
    return found;
}

// What the later clear objects leave of `area`.
Area cutArea(PaintingStage& stage, Area area, long sequence) {
    const std::vector<const ClearArea*> clears = laterClears(stage, boundsOf(area), sequence);
    if (clears.empty()) return area;
    Area removed;
    for (const ClearArea* clear : clears)
        removed.insert(removed.end(), clear->area.begin(), clear->area.end());
    return areaDifference(area, removed);
}

void forward(PaintingStage& stage, const ImageObject& object) {
    stage.next(stage.nextContext, *stage.interpreter, object);
}

// An object written as it is exposes film: in a negative image that is an object of
// clear polarity.
void forwardExposed(PaintingStage& stage, const ImageObject& object) {
    if (object.dark) {
        forward(stage, object);
        return;
    }
    ImageObject exposed = object;
    exposed.dark = true;
    forward(stage, exposed);
}

std::string paintWidthText(const PaintingStage& stage) {
    char width[32];
    std::snprintf(width, sizeof width, "%g", stage.paintWidth / 10);
    return width;
}

// Painting happens in the writing reading only, which is quiet when an earlier reading
// has given the file's own warnings.
void warnOfPainting(PaintingStage& stage, SourcePlace place, std::string_view kind,
                    const std::string& message) {
    Diagnostics& diagnostics = stage.interpreter->diagnostics;
    const bool quiet = diagnostics.quiet;
    diagnostics.quiet = false;
    warn(diagnostics, place, "", kind, message);
    diagnostics.quiet = quiet;
}

// Fails before painting an area that would take the painting beyond its bound: its
// hatch lines alone are at least its larger side over their spacing.
void checkPaintingBound(const PaintingStage& stage, double strokes, const ImageObject& object) {
    if (static_cast<double>(stage.totals.strokes) + strokes <=
        stage.interpreter->limits.paintStrokes)
        return;
    char bound[32];
    std::snprintf(bound, sizeof bound, "%.0f", stage.interpreter->limits.paintStrokes);
    fail(stage.interpreter->diagnostics, object.place, "",
         std::string("painting this would take more than ") + bound +
             " strokes of the paint aperture: choose a wider one (--paint-width)");
}

void checkPaintingBound(const PaintingStage& stage, const Area& area, const ImageObject& object) {
    const IntRect bounds = boundsOf(area);
    const double side =
        static_cast<double>(std::max(bounds.right - bounds.left, bounds.bottom - bounds.top));
    checkPaintingBound(stage, side / (0.8 * stage.paintWidth * kAreaUnitsPerTenthMil), object);
}

// The strokes of `painting`, moved by `offset` (area units), in the paint aperture.
void emitPainting(PaintingStage& stage, const Painting& painting, ClipperLib::IntPoint offset,
                  const ImageObject& object, int shape) {
    const auto moved = [&](ClipperLib::IntPoint p) {
        return imagePoint({p.X + offset.X, p.Y + offset.Y});
    };
    double segments = 0;
    for (const PaintStroke& path : painting.strokes)
        segments += path.points.size() > 1 ? static_cast<double>(path.points.size() - 1) : 1;
    checkPaintingBound(stage, segments, object);
    ImageObject stroke;
    stroke.shape = paintApertureShape(stage);
    stroke.place = object.place;
    for (const PaintStroke& path : painting.strokes) {
        if (path.points.empty()) continue;
        if (path.points.size() == 1) {
            stroke.kind = ObjectKind::kFlash;
            stroke.from = stroke.to = moved(path.points.front());
            forward(stage, stroke);
            ++stage.totals.strokes;
            continue;
        }
        stroke.kind = ObjectKind::kLine;
        for (std::size_t n = 1; n < path.points.size(); ++n) {
            stroke.from = moved(path.points[n - 1]);
            stroke.to = moved(path.points[n]);
            forward(stage, stroke);
            ++stage.totals.strokes;
        }
    }
    ++stage.totals.areas;
    if (painting.narrowParts > 0) {
        stage.totals.narrowParts += painting.narrowParts;
        warnOfPainting(stage, object.place, "narrow",
                       "a shape narrower than the paint aperture (" + paintWidthText(stage) +
                           " mil): exposed along its centre line, wider than it is");
    }
    if (painting.hairlines > 0) {
        stage.totals.hairlines += painting.hairlines;
        warnOfPainting(stage, object.place, "hairline",
                       "a shape thinner than a tenth of the paint aperture (" +
                           paintWidthText(stage) + " mil): left clear");
    }
    if (shape >= 0) {
        if (stage.painted.size() <= static_cast<std::size_t>(shape))
            stage.painted.resize(static_cast<std::size_t>(shape) + 1);
        PaintedUse& use = stage.painted[static_cast<std::size_t>(shape)];
        ++(object.kind == ObjectKind::kFlash ? use.flashes : use.strokes);
    }
}

void paint(PaintingStage& stage, const Area& area, const ImageObject& object, int shape) {
    if (area.empty()) return;  // all of it cut away
    checkPaintingBound(stage, area, object);
    emitPainting(stage, paintArea(area, stage.paintWidth), {0, 0}, object, shape);
}

// A flash that nothing cuts: its shape's painting, made once, moved to the flash point.
void paintFlash(PaintingStage& stage, const ImageObject& flash) {
    const auto shape = static_cast<std::size_t>(flash.shape);
    if (stage.flashPaintings.size() <= shape) stage.flashPaintings.resize(shape + 1);
    std::optional<Painting>& painting = stage.flashPaintings[shape];
    if (!painting) {
        const Area area = flashArea(stage.interpreter->shapes, flash.shape);
        if (!area.empty()) checkPaintingBound(stage, area, flash);
        painting = area.empty() ? Painting{} : paintArea(area, stage.paintWidth);
    }
    if (painting->strokes.empty() && painting->narrowParts == 0 && painting->hairlines == 0) return;
    emitPainting(stage, *painting, areaPoint(flash.to), flash, flash.shape);
}

// A negative image: the dark box, less every object of the file, painted first.
void paintNegativeBox(PaintingStage& stage, const ImageObject& first) {
    stage.boxPainted = true;
    const ImageExtent& extent = stage.clears->extent;
    if (!extent.any) return;
    const ClipperLib::IntPoint low =
        areaPoint({extent.box.minX - kNegativeMargin, extent.box.minY - kNegativeMargin});
    const ClipperLib::IntPoint high =
        areaPoint({extent.box.maxX + kNegativeMargin, extent.box.maxY + kNegativeMargin});
    const Area box{{low, {high.X, low.Y}, high, {low.X, high.Y}}};
    paint(stage, cutArea(stage, box, -1), first, -1);
}

// Runs `work` on an object's polygons; a polygon out of range is the object's fault.
template <typename Work>
void onPolygons(const Diagnostics& diagnostics, SourcePlace place, Work&& work) {
    try {
        work();
    } catch (const AreaRangeError& error) {
        fail(diagnostics, place, "",
             std::string("an object that cannot be painted: ") + error.what());
    } catch (const ClipperLib::clipperException& error) {
        fail(diagnostics, place, "",
             std::string("an object that cannot be painted: ") + error.what());
    } catch (const ImportError&) {
        throw;  // the file's fault, reported where it was found
    } catch (const std::runtime_error& error) {
        // The painting's own bounds (too many hatch lines for one area).
        fail(diagnostics, place, "",
             std::string("an object that cannot be painted: ") + error.what());
    }
}

}  // namespace

Area areaOf(FlashAreas& flashes, const ShapeTable& shapes, const ImageObject& object) {
    if (object.kind != ObjectKind::kFlash) return objectArea(shapes, object);
    const auto shape = static_cast<std::size_t>(object.shape);
    if (flashes.made.size() <= shape) {
        flashes.made.resize(shape + 1, 0);
        flashes.areas.resize(shape + 1);
    }
    if (!flashes.made[shape]) {
        flashes.areas[shape] = flashArea(shapes, object.shape);
        flashes.made[shape] = 1;
    }
    return movedArea(flashes.areas[shape], object.to);
}

bool exposedAsItIs(const PaintingStage& stage, const ImageObject& object) {
    const ShapeTable& shapes = stage.interpreter->shapes;
    const ApertureShape& shape = shapes.shapes[static_cast<std::size_t>(object.shape)];
    const bool kpxWheel = !stage.forKtx && stage.wheel != nullptr;
    if (object.kind != ObjectKind::kFlash) {
        return shape.kind == ShapeKind::kCircle &&
               (!kpxWheel || wheelExposes(*stage.wheel, shape, true));
    }
    if (stage.forKtx) return ktxSays(shape, shapes);
    // No aperture of the wheel has a hole.
    const bool standard = (shape.kind == ShapeKind::kCircle ||
                           (shape.kind == ShapeKind::kRectangle && shape.rotation == 0)) &&
                          shape.holeX == 0;
    return standard && (!kpxWheel || wheelExposes(*stage.wheel, shape, false));
}

int paintApertureShape(PaintingStage& stage) {
    if (stage.paintShape >= 0) return stage.paintShape;
    ShapeTable& table = stage.interpreter->shapes;
    ApertureDefinition definition;
    definition.kind = Template::kCircle;
    definition.name = "C";
    definition.values = {stage.paintWidth};
    definition.unitScale = 1;
    table.definitions.push_back(std::move(definition));
    stage.paintShape =
        shapeOf(table, static_cast<int>(table.definitions.size()) - 1, Orientation{}, 0);
    return stage.paintShape;
}

void collectObject(ClearCollector& collector, const Interpreter& interpreter,
                   const ImageObject& object) {
    ClearAreas& clears = *collector.clears;
    addObject(clears.extent, interpreter.shapes, object);
    // A stroke of an aperture that is not round is painted where it sweeps, which an arc
    // of it may take beyond its ends' boxes: the extent (for --origin) holds the sweep.
    if (object.kind == ObjectKind::kArc &&
        interpreter.shapes.shapes[static_cast<std::size_t>(object.shape)].kind !=
            ShapeKind::kCircle) {
        onPolygons(interpreter.diagnostics, object.place, [&] {
            const IntRect b = boundsOf(objectArea(interpreter.shapes, object));
            const Point low = imagePoint({b.left, b.top});
            const Point high = imagePoint({b.right, b.bottom});
            addPoint(clears.extent, low.x, low.y);
            addPoint(clears.extent, high.x, high.y);
        });
    }
    if (isContour(object.kind)) {
        onPolygons(interpreter.diagnostics, object.place,
                   [&] { addContourObject(collector.region, object); });
        return;
    }
    const long sequence = collector.sequence++;
    const bool negative = interpreter.facts.negativeImage;
    clears.negative = clears.negative || negative;
    const bool dark = object.dark != negative;
    onPolygons(interpreter.diagnostics, object.place, [&] {
        Area area;
        if (object.kind == ObjectKind::kRegionEnd) {
            area = regionArea(collector.region);
        } else if (!dark) {
            area = areaOf(collector.flashes, interpreter.shapes, object);
        }
        if (dark || area.empty()) return;
        const IntRect bounds = boundsOf(area);
        clears.areas.push_back({sequence, std::move(area), bounds});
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
    const cInt width = clears.bounds.right - clears.bounds.left + 1;
    const cInt height = clears.bounds.bottom - clears.bounds.top + 1;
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
                clears.cells[static_cast<std::size_t>(row * clears.columns + column)].push_back(
                    static_cast<int>(index));
            }
        }
    }
}

void passObjectSlowly(PaintingStage& stage, const ImageObject& object) {
    Interpreter& interpreter = *stage.interpreter;
    if (isContour(object.kind)) {
        onPolygons(interpreter.diagnostics, object.place,
                   [&] { addContourObject(stage.region, object); });
        return;
    }
    const bool negative = interpreter.facts.negativeImage;
    const bool dark = object.dark != negative;
    if (stage.clears == nullptr && (!dark || negative)) throw ClearContentFound{};
    if (negative && !stage.boxPainted)
        onPolygons(interpreter.diagnostics, object.place, [&] { paintNegativeBox(stage, object); });
    const long sequence = stage.sequence++;
    onPolygons(interpreter.diagnostics, object.place, [&] {
        if (object.kind == ObjectKind::kRegionEnd) {
            Area area = regionArea(stage.region);
            if (dark) paint(stage, cutArea(stage, std::move(area), sequence), object, -1);
            return;
        }
        if (!dark) return;
        const ShapeTable& shapes = interpreter.shapes;
        const std::size_t slot = 2 * static_cast<std::size_t>(object.shape) +
                                 (object.kind == ObjectKind::kFlash ? 0 : 1);
        if (stage.asItIs.size() <= slot) stage.asItIs.resize(slot + 2, 0);
        if (stage.asItIs[slot] == 0) stage.asItIs[slot] = exposedAsItIs(stage, object) ? 2 : 1;
        const bool asItIs = stage.asItIs[slot] == 2;
        const bool anyClear = stage.clears != nullptr && !stage.clears->areas.empty();
        if (asItIs &&
            (!anyClear || laterClears(stage, objectBounds(shapes, object), sequence).empty())) {
            forwardExposed(stage, object);
            return;
        }
        if (!asItIs && object.kind == ObjectKind::kFlash &&
            (!anyClear || laterClears(stage, objectBounds(shapes, object), sequence).empty())) {
            paintFlash(stage, object);
            return;
        }
        const Area area = areaOf(stage.flashes, shapes, object);
        const Area rest = cutArea(stage, area, sequence);
        if (asItIs) {
            const double whole = areaSize(area);
            if (std::fabs(areaSize(rest) - whole) <= 1e-9 * whole + 1) {
                forwardExposed(stage, object);
                return;
            }
            ++stage.totals.cut;
        }
        paint(stage, rest, object, object.shape);
    });
}
