// The deprecated image transformations of the whole image (AS, MI, SF, OF, IR), applied
// in that order to every point, and what they do to apertures and arcs.
#pragma once

#include "importer/image/aperture_shape.h"
#include "importer/image/image_object.h"

struct ImageTransform {
    bool swapAxes = false;            // AS AYBX
    bool mirrorA = false;             // MI A1: X negated
    bool mirrorB = false;             // MI B1: Y negated
    double scaleA = 1, scaleB = 1;    // SF
    double offsetA = 0, offsetB = 0;  // OF, tenths of a mil
    int rotation = 0;                 // IR, degrees counter-clockwise: 0, 90, 180 or 270
};

bool isIdentity(const ImageTransform& transform);

Point transformed(const ImageTransform& transform, Point point);

// The turn the transformation gives an aperture: the scales of SF do not scale
// apertures, only the distances between them.
Orientation apertureTurn(const ImageTransform& transform);

// The object in the transformed image: its points moved, its aperture turned, its arcs
// reversed where the image is mirrored.
void transformObject(const ImageTransform& transform, ShapeTable& shapes, ImageObject& object);

// The object turned by `orientation` about the origin and then moved by `offset` (an
// aperture block flashed at `offset`).
void placeObject(const Orientation& orientation, Point offset, ShapeTable& shapes,
                 ImageObject& object);
