#include "plot/track.h"

#include <cmath>
#include <string>

#include "platform/number_text.h"
#include "plot/aperture.h"
#include "plot/plot_window.h"

namespace {

void penTo(KpxContext& context, const char* pen, float x, float y) {
    sendCommand(context.link, pen + numberText(x) + "," + numberText(y) + ";");
    context.plotState.penUp = pen[1] == 'U';
}

}  // namespace

void drawTrack(KpxContext& context, float x, float y) {
    PlotState& state = context.plotState;
    if (state.shutterOpen == 0) {
        if (x != state.currentX || y != state.currentY) penTo(context, "PU", x, y);
        state.currentX = x;
        state.currentY = y;
        return;
    }

    const float startX = state.currentX;
    const float startY = state.currentY;
    const bool startOnPad = isFlashPosition(context.flashMap, startX, startY);
    const bool endOnPad = isFlashPosition(context.flashMap, x, y);
    const float trim =
        state.activeApertureClass == 0
            ? 0
            : context.settings.apertureTable[apertureRow(state.activeApertureClass)][kTrimColumn];
    const double dx = static_cast<double>(x) - startX;
    const double dy = static_cast<double>(y) - startY;
    const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    float p1x = startX, p1y = startY, p2x = startX, p2y = startY;
    if (length > 0) {
        p1x = static_cast<float>(trim * dx / length + startX);
        p1y = static_cast<float>(trim * dy / length + startY);
        p2x = static_cast<float>(x - trim * dx / length);
        p2y = static_cast<float>(y - trim * dy / length);
    }

    if (!startOnPad && !endOnPad) {
        penTo(context, "PD", x, y);
    } else if (startOnPad && !endOnPad) {
        if (trim > length) {
            penTo(context, "PU", x, y);
        } else {
            penTo(context, "PU", p1x, p1y);
            penTo(context, "PD", x, y);
        }
    } else if (!startOnPad && endOnPad) {
        if (trim > length) {
            penTo(context, "PU", x, y);
        } else {
            penTo(context, "PD", p2x, p2y);
            penTo(context, "PU", x, y);
        }
    } else if (2 * trim > length) {
        penTo(context, "PU", x, y);
    } else {
        penTo(context, "PU", p1x, p1y);
        penTo(context, "PD", p2x, p2y);
        penTo(context, "PU", x, y);
    }

    ++state.trackCount;
    showTrackCount(context.console.screen, state.trackCount);
    state.currentX = x;
    state.currentY = y;
}
