// Between the interpreter and the flat file: every object that no aperture of the
// wheel exposes as it is (a region, a flash of a macro, polygon or turned aperture, a
// stroke of an aperture that is not round) is painted with strokes of the paint
// apertures: the paint aperture, a small round one, at the edges, and wider round ones
// inside (pen_painting.h); the others go on as they are. The painting's strokes are
// held back and handed on at the end of the file, each paint aperture's together
// (held_strokes.h), so that the wheel turns once to each.
//
// Polarity: the image is what the objects make in order, a clear object taking away
// what the dark ones before it exposed. So a dark object shows what no later clear
// object covers: an object that no later clear object touches goes on as it is, one
// that is touched is painted as what is left of it. That needs the clear objects of the
// whole file before the first dark one is written (clear_areas.h): the file is read once
// for them first, and only when it has any (the writing reading stops at the first clear
// object and the conversion starts again). A negative image is a dark box over the
// image's extent, with every object's polarity turned.
//
// The next stage is any type with `void take(const ImageObject&)`: the writer.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "importer/image/image_object.h"
#include "importer/image/image_record.h"
#include "importer/painting/area.h"
#include "importer/painting/area_operations.h"
#include "importer/painting/area_painting.h"
#include "importer/painting/area_range.h"
#include "importer/painting/clear_areas.h"
#include "importer/painting/held_strokes.h"
#include "importer/painting/object_area.h"
#include "importer/painting/paint_pens.h"
#include "importer/painting/painting_report.h"
#include "importer/painting/pen_painting.h"
#include "importer/painting/region_area.h"
#include "importer/reading/import_diagnostics.h"
#include "formats/wheel_file.h"

struct PaintingSettings {
    // The apertures that paint, the paint aperture first (round, the narrowest, at the
    // edges and in the narrow parts), then any wider round ones, and with a wheel its
    // square and rectangular ones, which expose flashes that they fit whole
    // (flash_plan.h); in tenths of a mil.
    PaintPens pens = {{PenShape::kRound, 50, 50}};
    double paintWidth() const { return pens.front().xSize; }
    const Wheel* wheel = nullptr;  // null: the wheel holds what the file needs
    bool forKtx = false;           // --segments: pads as ktx's shape table says them
};

// Thrown by the stage of a reading without clear areas at the first clear object.
struct ClearContentFound {};

// The painting stage's own state, and the steps that do not hand anything on
// (painting_stage.cpp).
struct PaintingState {
    PaintingState(ImageRecord& image, Diagnostics& reports, const PaintingSettings& with,
                  const ClearAreas* clearAreas, double strokes)
        : record(image),
          diagnostics(reports),
          settings(with),
          clears(clearAreas),
          strokeLimit(strokes) {
        report.paintWidth = with.paintWidth();
        for (const PaintPen& pen : with.pens)
            report.apertures.push_back({pen.xSize, -1, 0,
                                        pen.shape == PenShape::kRound ? 0 : pen.ySize,
                                        pen.shape != PenShape::kRound});
    }

    ImageRecord& record;  // the interpreter's; the paint aperture is entered there
    Diagnostics& diagnostics;
    PaintingSettings settings;
    const ClearAreas* clears;  // null: the file has no clear object (so far)
    double strokeLimit;        // the strokes of all painting together
    std::vector<int> stamps;   // by clear area: the last search that found it
    int stamp = 0;
    long sequence = 0;
    bool boxPainted = false;  // a negative image's dark box
    RegionContours region;
    FlashAreas flashes;
    // exposedAsItIs by shape, for its flashes and its strokes (2 * shape + 1): 0 not
    // known yet, 1 no, 2 yes.
    std::vector<unsigned char> asItIs;
    // The painting of each shape's flash about the flash point, made at its first flash
    // that nothing cuts.
    std::vector<std::optional<Painting>> flashPaintings;
    // The paintings of the last areas painted, each of its area moved so that its first
    // point lies at 0,0: a step and repeat paints the one region at every copy, and the
    // same stroke or cut pad at another place is painted once.
    struct KeptPainting {
        std::size_t key = 0;  // areaKey of the moved area
        Area area;
        Painting painting;
    };
    std::vector<KeptPainting> keptPaintings;
    std::size_t nextKeptPainting = 0;  // the one replaced next, once they are all kept
    PaintingReport report;
    HeldStrokes held;  // by pen, for the end of the file
};

namespace painting_steps {

bool isContour(ObjectKind kind);

// The box that holds the object with its aperture, in area units.
ClipperLib::IntRect objectBounds(const ShapeTable& shapes, const ImageObject& object);

// The clear areas after `sequence` whose bounds meet `bounds`.
std::vector<const ClearArea*> laterClears(PaintingState& state, const ClipperLib::IntRect& bounds,
                                          long sequence);

// What the later clear objects leave of `area`.
Area cutArea(PaintingState& state, Area area, long sequence);

// True for an object that goes to the flat file as it is when nothing cuts it: a stroke
// of a round aperture; a flash of a round, square or rectangular one on the axes without
// a hole, and with a wheel only those it holds; for ktx a flash of any shape its shape
// table says as it is (its pads may have holes).
bool exposedAsItIs(const PaintingState& state, const ImageObject& object);

// The shape of paint aperture `pen` (an index of the settings' pens), entered in the
// table the first time.
int paintApertureShape(PaintingState& state, int pen);

// The arc a bend of a stroke makes from `from` to `to` about `centre` (image points):
// its sweep, above 0 and at most 2 pi, a full circle when it ends where it began.
double bendSweep(Point from, Point to, Point centre, bool clockwise);

// Fails before painting an area that would take the painting beyond its bound: its
// hatch lines alone are at least its larger side over their spacing.
void checkPaintingBound(const PaintingState& state, const Area& area, const ImageObject& object);
// The same before handing on the strokes of `painting`.
void checkPaintingStrokes(const PaintingState& state, const Painting& painting,
                          const ImageObject& object);

// Counts a painting handed on, for `object` of `shape` (-1 for none), and warns of
// what it could not paint as it is.
void notePainting(PaintingState& state, const Painting& painting, const ImageObject& object,
                  int shape);

// The painting of a flash's shape about its flash point, made once.
const Painting& flashPainting(PaintingState& state, const ImageObject& flash);

// The areas' paintings kept: a step and repeat's copies, and a pad's or track's, come
// one after another.
inline constexpr std::size_t kPaintingsKept = 4;

// Areas of more points than this are painted where they lie and not kept: a pour is
// not repeated, and its painting is held once already.
inline constexpr std::size_t kMostKeptAreaPoints = 20000;

// A hash of `area`'s points taken from its first point: equal for an area and its copy.
std::size_t areaKey(const Area& area);

// Whether areaPainting keeps the painting of `area`: one of at most kMostKeptAreaPoints.
bool keepsPainting(const Area& area);

// The painting of `area` (of a region that nothing cuts, or what the clear objects
// leave of an object) moved so that its first point lies at 0,0, made once for its
// recent copies; `offset` is that first point.
const Painting& areaPainting(PaintingState& state, const Area& area, const ImageObject& object,
                             ClipperLib::IntPoint& offset);

// A negative image's dark box (area units), its image's extent with the margin.
Area negativeBox(const PaintingState& state);

}  // namespace painting_steps

template <class Next>
class PaintingStage {
  public:
    // Enters the paint aperture in `record` when it first paints; `strokeLimit` bounds
    // the strokes of all painting together.
    PaintingStage(ImageRecord& record, Diagnostics& diagnostics, const PaintingSettings& settings,
                  const ClearAreas* clears, double strokeLimit, Next& next)
        : state_(record, diagnostics, settings, clears, strokeLimit), next_(next) {}

    // Takes the interpreter's next object. Nearly every object of a board is a dark
    // flash or stroke of an aperture the wheel exposes as it is, in a positive image
    // without clear objects: it goes on to the film at once, as the longer way would
    // send it.
    void take(const ImageObject& object) {
        if (object.kind <= ObjectKind::kArc && object.dark && !state_.record.facts.negativeImage &&
            (state_.clears == nullptr || state_.clears->areas.empty())) [[likely]] {
            const std::size_t slot = 2 * static_cast<std::size_t>(object.shape) +
                                     (object.kind == ObjectKind::kFlash ? 0 : 1);
            if (slot < state_.asItIs.size() && state_.asItIs[slot] == 2) [[likely]] {
                ++state_.sequence;
                next_.take(object);
                return;
            }
        }
        takeSlowly(object);
    }

    const PaintingReport& report() const { return state_.report; }

    // At the end of the file: hands on the painting's strokes, held back, pen after pen.
    void finish() { state_.held.handOn(next_); }

  private:
    void takeSlowly(const ImageObject& object);
    // An object written as it is exposes film: in a negative image that is an object of
    // clear polarity.
    void forwardExposed(const ImageObject& object);
    // Holds the strokes of `painting`, moved by `offset` (area units), each in its paint
    // aperture: a move as a line, a bend as an arc, a stroke of one point as a flash.
    void emitPainting(const Painting& painting, ClipperLib::IntPoint offset,
                      const ImageObject& object, int shape);
    void paint(const Area& area, const ImageObject& object, int shape);
    // A flash that nothing cuts: its shape's painting, made once, moved to the flash
    // point.
    void paintFlash(const ImageObject& flash);
    // A region that nothing cuts: its painting, made once for its copies, moved to it.
    void paintRegion(const Area& area, const ImageObject& region);
    // A negative image: the dark box, less every object of the file, painted first.
    void paintNegativeBox(const ImageObject& first);

    PaintingState state_;
    Next& next_;
};

template <class Next>
void PaintingStage<Next>::forwardExposed(const ImageObject& object) {
    if (object.dark) {
        next_.take(object);
        return;
    }
    ImageObject exposed = object;
    exposed.dark = true;
    next_.take(exposed);
}

template <class Next>
void PaintingStage<Next>::emitPainting(const Painting& painting, ClipperLib::IntPoint offset,
                                       const ImageObject& object, int shape) {
    const auto moved = [&](ClipperLib::IntPoint p) {
        return imagePoint({p.X + offset.X, p.Y + offset.Y});
    };
    painting_steps::checkPaintingStrokes(state_, painting, object);
    ImageObject stroke;
    stroke.place = object.place;
    for (const PaintStroke& path : painting.strokes) {
        if (path.points.empty()) continue;
        const auto pen = static_cast<std::size_t>(path.pen);
        stroke.shape = painting_steps::paintApertureShape(state_, path.pen);
        PaintApertureUse& use = state_.report.apertures[pen];
        if (path.points.size() == 1) {
            stroke.kind = ObjectKind::kFlash;
            stroke.from = stroke.to = moved(path.points.front());
            state_.held.hold(pen, stroke);
            ++state_.report.totals.strokes;
            ++use.strokes;
            continue;
        }
        std::size_t bend = 0;
        for (std::size_t n = 1; n < path.points.size(); ++n) {
            stroke.from = moved(path.points[n - 1]);
            stroke.to = moved(path.points[n]);
            while (bend < path.bends.size() && path.bends[bend].index < n)
                ++bend;
            if (bend < path.bends.size() && path.bends[bend].index == n) {
                const PaintBend& arc = path.bends[bend];
                stroke.kind = ObjectKind::kArc;
                stroke.centre = moved(arc.centre);
                stroke.clockwise = arc.clockwise;
                stroke.sweep = painting_steps::bendSweep(stroke.from, stroke.to, stroke.centre,
                                                         arc.clockwise);
            } else {
                stroke.kind = ObjectKind::kLine;
                stroke.clockwise = false;
                stroke.sweep = 0;
            }
            state_.held.hold(pen, stroke);
            ++state_.report.totals.strokes;
            ++use.strokes;
        }
    }
    painting_steps::notePainting(state_, painting, object, shape);
}

template <class Next>
void PaintingStage<Next>::paint(const Area& area, const ImageObject& object, int shape) {
    if (area.empty()) return;  // all of it cut away
    if (painting_steps::keepsPainting(area)) {
        ClipperLib::IntPoint offset;
        const Painting& painting = painting_steps::areaPainting(state_, area, object, offset);
        emitPainting(painting, offset, object, shape);
        return;
    }
    painting_steps::checkPaintingBound(state_, area, object);
    emitPainting(paintWithPens(area, state_.settings.pens), {0, 0}, object, shape);
}

template <class Next>
void PaintingStage<Next>::paintFlash(const ImageObject& flash) {
    const Painting& painting = painting_steps::flashPainting(state_, flash);
    if (painting.strokes.empty() && painting.narrowParts == 0 && painting.hairlines == 0) return;
    emitPainting(painting, areaPoint(flash.to), flash, flash.shape);
}

template <class Next>
void PaintingStage<Next>::paintRegion(const Area& area, const ImageObject& region) {
    if (area.empty()) return;
    ClipperLib::IntPoint offset;
    const Painting& painting = painting_steps::areaPainting(state_, area, region, offset);
    emitPainting(painting, offset, region, -1);
}

template <class Next>
void PaintingStage<Next>::paintNegativeBox(const ImageObject& first) {
    state_.boxPainted = true;
    if (!state_.clears->extent.any) return;
    paint(painting_steps::cutArea(state_, painting_steps::negativeBox(state_), -1), first, -1);
}

template <class Next>
void PaintingStage<Next>::takeSlowly(const ImageObject& object) {
    using namespace painting_steps;
    if (isContour(object.kind)) {
        onPolygons(state_.diagnostics, object.place,
                   [&] { addContourObject(state_.region, object); });
        return;
    }
    const bool negative = state_.record.facts.negativeImage;
    const bool dark = object.dark != negative;
    if (state_.clears == nullptr && (!dark || negative)) throw ClearContentFound{};
    if (negative && !state_.boxPainted)
        onPolygons(state_.diagnostics, object.place, [&] { paintNegativeBox(object); });
    const long sequence = state_.sequence++;
    onPolygons(state_.diagnostics, object.place, [&] {
        if (object.kind == ObjectKind::kRegionEnd) {
            Area area = regionArea(state_.region);
            if (!dark || area.empty()) return;
            if (laterClears(state_, areaBounds(area), sequence).empty()) {
                paintRegion(area, object);
                return;
            }
            paint(cutArea(state_, std::move(area), sequence), object, -1);
            return;
        }
        if (!dark) return;
        const ShapeTable& shapes = state_.record.shapes;
        const std::size_t slot = 2 * static_cast<std::size_t>(object.shape) +
                                 (object.kind == ObjectKind::kFlash ? 0 : 1);
        if (state_.asItIs.size() <= slot) state_.asItIs.resize(slot + 2, 0);
        if (state_.asItIs[slot] == 0) state_.asItIs[slot] = exposedAsItIs(state_, object) ? 2 : 1;
        const bool asItIs = state_.asItIs[slot] == 2;
        const bool anyClear = state_.clears != nullptr && !state_.clears->areas.empty();
        if (asItIs &&
            (!anyClear || laterClears(state_, objectBounds(shapes, object), sequence).empty())) {
            forwardExposed(object);
            return;
        }
        if (!asItIs && object.kind == ObjectKind::kFlash &&
            (!anyClear || laterClears(state_, objectBounds(shapes, object), sequence).empty())) {
            paintFlash(object);
            return;
        }
        const Area area = areaOf(state_.flashes, shapes, object);
        const Area rest = cutArea(state_, area, sequence);
        if (asItIs) {
            const double whole = areaSize(area);
            if (std::fabs(areaSize(rest) - whole) <= 1e-9 * whole + 1) {
                forwardExposed(object);
                return;
            }
            ++state_.report.totals.cut;
        }
        paint(rest, object, object.shape);
    });
}
