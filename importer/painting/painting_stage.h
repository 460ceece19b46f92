// Between the interpreter and the flat file: every object that no aperture of the
// wheel exposes as it is (a region, a flash of a macro, polygon or turned aperture, a
// stroke of an aperture that is not round) is painted with strokes of the paint
// aperture, a small round one; the others go on as they are.
//
// Polarity: the image is what the objects make in order, a clear object taking away
// what the dark ones before it exposed. So a dark object shows what no later clear
// object covers: an object that no later clear object touches goes on as it is, one
// that is touched is painted as what is left of it. That needs the clear objects of the
// whole file before the first dark one is written: the file is read once for them
// first, and only when it has any (the writing reading stops at the first clear object
// and the conversion starts again). A negative image is a dark box over the image's
// extent, with every object's polarity turned.
#pragma once

#include <optional>
#include <vector>

#include "importer/image/image_extent.h"
#include "importer/image/interpreter.h"
#include "importer/painting/area.h"
#include "importer/painting/area_painting.h"
#include "importer/painting/region_area.h"
#include "importer/wheel_file.h"

// The areas of the shapes flashed, made once each: a board flashes one macro pad
// hundreds of times.
struct FlashAreas {
    std::vector<Area> areas;  // by shape
    std::vector<char> made;
};

// The area of a flash or stroke.
Area areaOf(FlashAreas& flashes, const ShapeTable& shapes, const ImageObject& object);

// A negative image's dark box reaches this far past the image on every side: 0.1 inch
// (tenths of a mil).
inline constexpr double kNegativeMargin = 1000;

// What a clear object takes away from the objects before it.
struct ClearArea {
    long sequence = 0;  // the object's place among the image's objects
    Area area;
    ClipperLib::IntRect bounds{};
};

// The clear objects of a whole file, with a grid of cells over their bounds so that
// those near an object are found without looking at every one.
struct ClearAreas {
    std::vector<ClearArea> areas;  // in order of sequence
    ClipperLib::IntRect bounds{};  // of them all
    long long cellSize = 1;
    int columns = 0, rows = 0;
    std::vector<std::vector<int>> cells;  // by row and column: indices into areas
    bool negative = false;                // the image is negative (IPNEG)
    ImageExtent extent;                   // of the whole image, for a negative one
};

// A reading that collects the clear areas; its interpreter's sink is collectObject.
struct ClearCollector {
    const Interpreter* interpreter = nullptr;  // the one whose sink it is
    const ShapeTable* shapes = nullptr;
    ClearAreas* clears = nullptr;
    long sequence = 0;
    RegionContours region;
    FlashAreas flashes;
};

void collectObject(ClearCollector& collector, const Interpreter& interpreter,
                   const ImageObject& object);

// Builds the grid once the reading is done.
void indexClearAreas(ClearAreas& clears);

// Thrown by the stage of a reading without clear areas at the first clear object.
struct ClearContentFound {};

// How an aperture of the file was painted, for the aperture list.
struct PaintedUse {
    long flashes = 0;
    long strokes = 0;
};

struct PaintingTotals {
    long strokes = 0;      // moves of the paint aperture with the shutter open
    long areas = 0;        // objects painted (a region is one)
    long narrowParts = 0;  // exposed by their centre line
    long hairlines = 0;    // thinner than a tenth of the paint aperture, left clear
    long cut = 0;          // objects of standard apertures painted because clear ones cut them
};

struct PaintingStage {
    Interpreter* interpreter = nullptr;  // its shape table; the paint aperture is entered there
    // The next step: the writer.
    void (*next)(void* context, const Interpreter& interpreter,
                 const ImageObject& object) = nullptr;
    void* nextContext = nullptr;
    double paintWidth = 50;              // tenths of a mil
    const Wheel* wheel = nullptr;        // null: the wheel holds what the file needs
    bool forKtx = false;                 // --segments: pads as ktx's shape table says them
    const ClearAreas* clears = nullptr;  // null: the file has no clear object (so far)
    std::vector<int> stamps;             // by clear area: the last search that found it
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
    int paintShape = -1;
    std::vector<PaintedUse> painted;  // by shape
    PaintingTotals totals;
};

// True for an object that goes to the flat file as it is when nothing cuts it: a stroke
// of a round aperture; a flash of a round, square or rectangular one on the axes without
// a hole, and with a wheel only those it holds; for ktx a flash of any shape its shape
// table says as it is (its pads may have holes).
bool exposedAsItIs(const PaintingStage& stage, const ImageObject& object);

// Takes the interpreter's next object.
void passObjectSlowly(PaintingStage& stage, const ImageObject& object);

// The same. Nearly every object of a board is a dark flash or stroke of an aperture the
// wheel exposes as it is, in a positive image without clear objects: it goes on to the
// film at once, as the longer way would send it.
inline void passObject(PaintingStage& stage, const ImageObject& object) {
    if (object.kind <= ObjectKind::kArc && object.dark && !stage.interpreter->facts.negativeImage &&
        (stage.clears == nullptr || stage.clears->areas.empty())) [[likely]] {
        const std::size_t slot = 2 * static_cast<std::size_t>(object.shape) +
                                 (object.kind == ObjectKind::kFlash ? 0 : 1);
        if (slot < stage.asItIs.size() && stage.asItIs[slot] == 2) [[likely]] {
            ++stage.sequence;
            stage.next(stage.nextContext, *stage.interpreter, object);
            return;
        }
    }
    passObjectSlowly(stage, object);
}

// The paint aperture's shape, entered in the table the first time.
int paintApertureShape(PaintingStage& stage);
