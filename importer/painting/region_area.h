// A region (a pour, G36 to G37) gathered from its contour objects as the interpreter
// gives them, and its area once it ends.
//
// Each contour is closed and filled on its own, even-odd: a contour that touches itself
// at a cut-in has the same inside under every fill rule, and one whose inner loop turns
// the same way as its outer one (which crosses itself at the cut-in, so the format gives
// it no inside of its own) keeps its hole, as gerbv shows it and as the CAD program that
// cut in meant it. The region is the union of its contours: two that overlap expose the
// overlap, whichever way each turns, as gerbv shows it too.
#pragma once

#include "importer/image/image_object.h"
#include "importer/painting/area.h"

struct RegionContours {
    ClipperLib::Paths contours;  // area units; the last one is open
};

// Takes a kContourStart, kContourLine or kContourArc into `region`; others are passed
// over. Throws AreaRangeError (area_range.h) for a point beyond kAreaLimit.
void addContourObject(RegionContours& region, const ImageObject& object);

// The region's area, its contours cleared for the next region.
Area regionArea(RegionContours& region);
