/*
 * Works out the pen moves of a straight move, then sends them to the plotter. planTrack only reads
 * the context; sendTrack issues the commands and updates the pen, the track count and the head
 * position from which the next plan starts. The overflow check sits in planning, so a track
 * refused there has sent nothing and changed no state.
 */
#include "plot/track.h"

#include <cmath>
#include <string>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "plot/aperture.h"
#include "plot/plot_window.h"

namespace {

// No bound is checked here: the longest plan, a track between two pads, fills the three moves
// exactly.
void add(TrackMoves& planned, bool down, float x, float y) {
    planned.moves[planned.count++] = {down, x, y};
}

}  // namespace

TrackMoves planTrack(const KpxContext& context, float x, float y) {
    const PlotState& state = context.plotState;
    TrackMoves planned;
    if (!state.head.shutterOpen) {
        if (x != state.head.x || y != state.head.y) add(planned, false, x, y);
        return planned;
    }
    planned.track = true;

    const float startX = state.head.x;
    const float startY = state.head.y;
    const bool startOnPad = isFlashPosition(context.flashMap, startX, startY);
    const bool endOnPad = isFlashPosition(context.flashMap, x, y);
    if (!startOnPad && !endOnPad) {
        add(planned, true, x, y);
        return planned;
    }

    const float trim =
        state.activeApertureClass == 0
            ? 0
            : context.settings.apertureTable[apertureRow(state.activeApertureClass)][kTrimColumn];
    // Double keeps the squares finite: a difference of 6E38 squares to 3.6E77. The length can
    // still overflow as a float.
    const double dx = static_cast<double>(x) - startX;
    const double dy = static_cast<double>(y) - startY;
    const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    float p1x = startX, p1y = startY, p2x = startX, p2y = startY;
    // At zero length both points stay at the start, which avoids a division by zero. From (0, 0)
    // to (300, 400) with trim 50, the length is 500 and p2 is (270, 360).
    if (length > 0) {
        p1x = static_cast<float>(trim * dx / length + startX);
        p1y = static_cast<float>(trim * dy / length + startY);
        p2x = static_cast<float>(x - trim * dx / length);
        p2y = static_cast<float>(y - trim * dy / length);
    }

    if (startOnPad && !endOnPad) {
        if (trim > length) {
            add(planned, false, x, y);
        } else {
            add(planned, false, p1x, p1y);
            add(planned, true, x, y);
        }
    } else if (!startOnPad && endOnPad) {
        if (trim > length) {
            add(planned, false, x, y);
        } else {
            add(planned, true, p2x, p2y);
            add(planned, false, x, y);
        }
    } else if (2 * trim > length) {
        // Both trims together outrun the track, as 2 * 30 does a length of 50, so the pen travels
        // up all the way.
        add(planned, false, x, y);
    } else {
        add(planned, false, p1x, p1y);
        add(planned, true, p2x, p2y);
        add(planned, false, x, y);
    }

    // A track longer than the plotter's numbers reach, or a trim that carries a point
    // past them, would put the trimmed ends in the wrong place or send "inf".
    bool finite = std::isfinite(length);
    for (int n = 0; n < planned.count; ++n)
        finite = finite && std::isfinite(planned.moves[n].x) && std::isfinite(planned.moves[n].y);
    // The length is tested itself because an infinite one makes the trim offsets zero, and the
    // moves then look finite.
    if (!finite) {
        throw FatalError(ErrorCode::kNumberTooLarge, context.gerberFile.name,
                         "a track trimmed at its pad", "plotting");
    }
    return planned;
}

void sendTrack(KpxContext& context, const TrackMoves& planned, float x, float y) {
    PlotState& state = context.plotState;
    for (int n = 0; n < planned.count; ++n) {
        const TrackMoves::PenMove& move = planned.moves[n];
        sendCommand(context.link, (move.down ? "PD" : "PU") + numberText(move.x) + "," +
                                      numberText(move.y) + ";");
        state.penUp = !move.down;
    }
    // A track trimmed away to a pen-up move is counted too.
    if (planned.track) {
        ++state.trackCount;
        showTrackCount(context.console.screen, state.trackCount);
    }
    state.head.x = x;
    state.head.y = y;
}
