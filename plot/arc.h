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

// The arc of a block, worked out before anything of it is sent. With the shutter
// closed: nothing but the move to the end point. Otherwise, in single-quadrant mode,
// picks the signs of the centre offsets (i, j, which the file gives unsigned): of the
// four candidate centres within 1.415 of the radius the one with the smallest sweep,
// the earlier on a tie. The sweep is positive for a clockwise arc (360 for a full
// circle) and negative for a counter-clockwise one. A radius below 10, or a
// single-quadrant arc that no candidate centre fits, is drawn as its chord. Throws
// FatalError (kNumberTooLarge, naming the Gerber file) when the radius, the centre, the
// direction to the end point or the sweep overflows.
ArcMoves planArc(const KpxContext& context, float x, float y, float i, float j);

// Sends what planArc worked out: with the shutter closed one pen-up move to the end
// point; else "AA" about the centre, with "PD;" ahead of it when the last pen command
// was a pen-up so that the arc is exposed, then "PD" to the end point (a chord alone
// is that "PD"). Counts an exposed arc and makes (x, y) the current position.
void sendArc(KpxContext& context, const ArcMoves& planned, float x, float y);
