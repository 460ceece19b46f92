// The clear objects of a whole file, for the painting (painting_stage.h): what each takes
// away from the dark objects before it. They are collected by a first reading of the
// file, whose interpreter hands its objects to a ClearCollector, together with the
// image's extent (for a negative image's dark box and for --origin).
#pragma once

#include <vector>

#include <polyclipping/clipper.hpp>

#include "importer/image/image_extent.h"
#include "importer/image/image_object.h"
#include "importer/image/image_record.h"
#include "importer/painting/area.h"
#include "importer/painting/object_area.h"
#include "importer/painting/region_area.h"
#include "importer/reading/import_diagnostics.h"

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

// The last stage of the first reading: takes every object into `clears` (its areas in
// order, not yet indexed) and the image's extent.
class ClearCollector {
  public:
    ClearCollector(const ImageRecord& record, const Diagnostics& diagnostics, ClearAreas& clears)
        : record_(record), diagnostics_(diagnostics), clears_(clears) {}

    void take(const ImageObject& object);

  private:
    const ImageRecord& record_;
    const Diagnostics& diagnostics_;
    ClearAreas& clears_;
    long sequence_ = 0;
    RegionContours region_;
    FlashAreas flashes_;
};

// Builds the grid once the reading is done.
void indexClearAreas(ClearAreas& clears);
