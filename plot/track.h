// Straight moves and tracks. A track end that lies on a recorded pad is pulled back
// towards the track's middle by the aperture's trim length, so the track does not
// expose over the pad's centre.
#pragma once

#include <array>

#include "plot/kpx_context.h"

// The pen moves of one straight move, worked out before any of them is sent.
struct TrackMoves {
    struct PenMove {
        bool down;  // "PD", else "PU"
        float x, y;
    };
    std::array<PenMove, 3> moves{};
    int count = 0;
    bool track = false;  // the shutter was open: a track, counted
};

// With the shutter closed a pen-up move (none to where the head stands); else the
// track, trimmed at its pads. Throws FatalError (kNumberTooLarge, naming the Gerber
// file) when the trimming overflows: no value of the plotter's range would be sent.
TrackMoves planTrack(const KpxContext& context, float x, float y);

// Sends the moves of planTrack, counts a track and makes (x, y) the current position.
void sendTrack(KpxContext& context, const TrackMoves& moves, float x, float y);
