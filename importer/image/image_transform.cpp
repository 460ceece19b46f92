/*
 * Carries objects through one of two maps: the whole-image transformation, or the turn and shift
 * of a flashed aperture block. Either way an object has its three points moved, its arc direction
 * flipped if the map mirrors, and its shape index replaced by that of the turned aperture.
 */
#include "importer/image/image_transform.h"

#include <cmath>
#include <numbers>

namespace {

// Swapping and negating keeps quarter turns exact, where a cosine would round; any other angle
// leaves the point unmoved.
Point rotated(Point p, int degrees) {
    switch (degrees) {
        case 90:
            return {-p.y, p.x};
        case 180:
            return {-p.x, -p.y};
        case 270:
            return {p.y, -p.x};
        default:
            return p;
    }
}

// The swap comes first, so mirrorA negates what was Y: with both set, (3, 5) becomes (-5, 3).
Point linear(const ImageTransform& t, Point p, bool scaled) {
    if (t.swapAxes) p = {p.y, p.x};
    if (t.mirrorA) p.x = -p.x;
    if (t.mirrorB) p.y = -p.y;
    if (scaled) {
        p.x *= t.scaleA;
        p.y *= t.scaleB;
    }
    return p;
}

// Each of these reverses handedness and two cancel out, so only an odd count mirrors.
bool mirrors(const ImageTransform& t) {
    const int count = (t.swapAxes ? 1 : 0) + (t.mirrorA ? 1 : 0) + (t.mirrorB ? 1 : 0) +
                      (t.scaleA < 0 ? 1 : 0) + (t.scaleB < 0 ? 1 : 0);
    return (count & 1) != 0;
}

Point turned(const Orientation& o, Point p) {
    if (o.mirror) p.x = -p.x;
    const double c = std::cos(o.rotation * std::numbers::pi / 180);
    const double s = std::sin(o.rotation * std::numbers::pi / 180);
    return {o.scale * (p.x * c - p.y * s), o.scale * (p.x * s + p.y * c)};
}

}  // namespace

bool isIdentity(const ImageTransform& t) {
    return !t.swapAxes && !t.mirrorA && !t.mirrorB && t.scaleA == 1 && t.scaleB == 1 &&
           t.offsetA == 0 && t.offsetB == 0 && t.rotation == 0;
}

Point transformed(const ImageTransform& t, Point p) {
    p = linear(t, p, true);
    p.x += t.offsetA;
    p.y += t.offsetB;
    return rotated(p, t.rotation);
}

Orientation apertureTurn(const ImageTransform& t) {
    // The images of the unit vectors under everything but the scales.
    const Point ex = rotated(linear(t, {1, 0}, false), t.rotation);
    Orientation o;
    // The scales go in as 1 because ex was made without them; a negative scale counted here would
    // not match it.
    o.mirror = mirrors(ImageTransform{t.swapAxes, t.mirrorA, t.mirrorB, 1, 1, 0, 0, 0});
    // With a mirror first, the map is a rotation of the mirrored x axis: the image of
    // (1, 0) is the rotation of (-1, 0).
    const Point axis = o.mirror ? Point{-ex.x, -ex.y} : ex;
    // For swapAxes alone ex is (0, 1), the axis (0, -1) and the rotation -90, which takes the
    // mirrored (-1, 0) to (0, 1).
    o.rotation = std::atan2(axis.y, axis.x) * 180 / std::numbers::pi;
    return o;
}

void transformObject(const ImageTransform& t, ShapeTable& shapes, ImageObject& object) {
    object.from = transformed(t, object.from);
    object.to = transformed(t, object.to);
    object.centre = transformed(t, object.centre);
    if (mirrors(t)) object.clockwise = !object.clockwise;
    if (object.shape >= 0) object.shape = turnedShape(shapes, object.shape, apertureTurn(t));
}

void placeObject(const Orientation& o, Point offset, ShapeTable& shapes, ImageObject& object) {
    const auto place = [&](Point p) {
        const Point q = turned(o, p);
        return Point{q.x + offset.x, q.y + offset.y};
    };
    object.from = place(object.from);
    object.to = place(object.to);
    object.centre = place(object.centre);
    if (o.mirror) object.clockwise = !object.clockwise;
    if (object.shape >= 0) object.shape = turnedShape(shapes, object.shape, o);
}
