// Straight moves and tracks. A track end that lies on a recorded pad is pulled back
// towards the track's middle by the aperture's trim length, so the track does not
// expose over the pad's centre.
#pragma once

#include "plot/kpx_context.h"

// Moves with the pen up when the shutter is closed (nothing for a move to where the
// head stands), else exposes the track, trimmed at its pads; counts tracks.
void drawTrack(KpxContext& context, float x, float y);
