// Arcs: an "AA" about the arc's centre, then a straight pen-down move to the block's
// exact end point, so the film always reaches the point the file names.
#pragma once

#include "plot/kpx_context.h"

// An arc block worked out before anything of it is sent.
struct ArcMoves {
    bool exposed = false;  // the shutter was open: the arc or its chord, counted
    bool asArc = false;    // "AA" about the centre, then the chord's end; else the chord
    float centreX = 0, centreY = 0, sweep = 0;
    float i = 0, j = 0;  // the centre offsets used
};

// The direction of (dx, dy) in degrees, 0 or more and below 360, counter-clockwise
// from +X; a zero vector gives 90.
float vectorAngle(float dx, float dy);

// With the shutter closed, one pen-up move to the end point. Otherwise, in single-
// quadrant mode, picks the signs of the centre offsets (i, j, which the file gives
// unsigned): of the four candidate centres within 1.415 of the radius the one with
// the smallest sweep, the earlier on a tie. Sends "AA" with a positive sweep for a
// clockwise arc (360 for a full circle) and a negative one for a counter-clockwise
// arc, then "PD" to the end point; when the last pen command was a pen-up, "PD;" goes
// ahead of "AA" so the arc is exposed. A radius below 10, or a single-quadrant arc
// that no candidate centre fits, is drawn as its chord. Counts arcs; `i` and `j` are
// replaced by the offsets used. Throws as planArc does, before anything is sent.
void drawArc(KpxContext& context, float x, float y, float& i, float& j);

// What drawArc sends, worked out: the offsets, the centre and the sweep. Throws
// FatalError (kNumberTooLarge, naming the Gerber file) when the radius, the centre,
// the direction to the end point or the sweep overflows.
ArcMoves planArc(const KpxContext& context, float x, float y, float i, float j);

// Sends what planArc worked out, counts the arc and makes (x, y) the current position.
void sendArc(KpxContext& context, const ArcMoves& planned, float x, float y);
