// The extent of an image: the smallest box that holds every object with its aperture,
// in tenths of a mil. --origin moves its lower left corner to 0,0.
#pragma once

#include "importer/aperture_shape.h"
#include "importer/image_object.h"

struct ImageExtent {
    bool any = false;
    Box box;
};

void addPoint(ImageExtent& extent, double x, double y);

// The object's points, arcs by their reach, with the aperture's extent about each.
void addObject(ImageExtent& extent, const ShapeTable& shapes, const ImageObject& object);
