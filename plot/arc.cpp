#include "plot/arc.h"

#include <cmath>
#include <string>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "plot/plot_window.h"

namespace {

constexpr float kLeastRadius = 10;
constexpr double kCentreTolerance = 1.415;
constexpr double kDegreesPerRadian = 180 / 3.1415926;

struct Centre {
    float i, j;  // offsets from the start point
};

// The signed offsets whose centre fits the end point with the smallest sweep.
bool chooseQuadrant(const PlotState& state, float x, float y, float i, float j, float radius,
                    Centre& chosen) {
    const Centre candidates[] = {{i, j}, {-i, j}, {-i, -j}, {i, -j}};
    bool found = false;
    float best = 360;
    for (const Centre& c : candidates) {
        const double cx = static_cast<double>(state.head.x) + c.i;
        const double cy = static_cast<double>(state.head.y) + c.j;
        const double distance = std::hypot(x - cx, y - cy);
        if (std::fabs(distance - radius) >= kCentreTolerance) continue;
        const float a0 = vectorAngle(static_cast<float>(state.head.x - cx),
                                     static_cast<float>(state.head.y - cy));
        const float a1 = vectorAngle(static_cast<float>(x - cx), static_cast<float>(y - cy));
        float sweep = state.arcDirection == 0 ? a0 - a1 : a1 - a0;
        if (sweep < 0) sweep += 360;
        if (!found || sweep < best) {
            found = true;
            best = sweep;
            chosen = c;
        }
    }
    return found;
}

float sweepOf(float arcDirection, float a0, float a1) {
    if (arcDirection == 0) {
        // A clockwise full circle turns once round; the plotter takes 0 as no arc.
        if (a1 == a0) return 360;
        return a1 < a0 ? a0 - a1 : 360 + a0 - a1;
    }
    return a1 > a0 ? a0 - a1 : a0 - a1 - 360;
}

}  // namespace

float vectorAngle(float dx, float dy) {
    float t = 0;
    if (dx == 0) {
        t = dy >= 0 ? 90 : -90;
    } else {
        t = static_cast<float>(std::atan(static_cast<double>(dy) / dx) * kDegreesPerRadian);
    }
    if (dx >= 0 && dy >= 0) return t;
    if (dx >= 0) return 360 + t;
    return 180 + t;
}

ArcMoves planArc(const KpxContext& context, float x, float y, float i, float j) {
    const PlotState& state = context.plotState;
    ArcMoves planned;
    planned.i = i;
    planned.j = j;
    if (!state.head.shutterOpen) return planned;
    planned.exposed = true;

    const float radius =
        static_cast<float>(std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j));
    planned.asArc = radius >= kLeastRadius;
    if (planned.asArc && state.quadrantMode == 0) {
        Centre chosen{};
        planned.asArc = chooseQuadrant(state, x, y, std::fabs(i), std::fabs(j), radius, chosen);
        planned.i = chosen.i;
        planned.j = chosen.j;
    }
    // A radius, a centre or an end direction beyond the plotter's numbers would give a
    // chord for an arc, "inf" for the centre or "nan" for the sweep.
    bool finite = std::isfinite(radius);
    if (planned.asArc) {
        const float toEndX = x - state.head.x - planned.i;
        const float toEndY = y - state.head.y - planned.j;
        const float a0 = vectorAngle(-planned.i, -planned.j);
        const float a1 = vectorAngle(toEndX, toEndY);
        planned.centreX = state.head.x + planned.i;
        planned.centreY = state.head.y + planned.j;
        planned.sweep = sweepOf(state.arcDirection, a0, a1);
        finite = finite && std::isfinite(toEndX) && std::isfinite(toEndY) &&
                 std::isfinite(planned.centreX) && std::isfinite(planned.centreY) &&
                 std::isfinite(planned.sweep);
    }
    if (!finite) {
        throw FatalError(ErrorCode::kNumberTooLarge, context.gerberFile.name,
                         "an arc's radius, centre or sweep", "plotting");
    }
    return planned;
}

void sendArc(KpxContext& context, const ArcMoves& planned, float x, float y) {
    PlotState& state = context.plotState;
    if (!planned.exposed) {
        sendCommand(context.link, "PU" + numberText(x) + "," + numberText(y) + ";");
        state.penUp = true;
        state.head.x = x;
        state.head.y = y;
        return;
    }
    if (planned.asArc) {
        // "AA" moves the head with the pen as it is: after a move or a flash the arc would
        // be drawn with the shutter closed, and the film show only a dot at its end.
        if (state.penUp) sendCommand(context.link, "PD;");
        sendCommand(context.link, "AA" + numberText(planned.centreX) + "," +
                                      numberText(planned.centreY) + "," +
                                      numberText(planned.sweep) + ";");
    }
    sendCommand(context.link, "PD" + numberText(x) + "," + numberText(y) + ";");
    state.penUp = false;

    ++state.arcCount;
    showArcCount(context.console.screen, state.arcCount);
    state.head.x = x;
    state.head.y = y;
}
