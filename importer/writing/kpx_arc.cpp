/*
 * Measures how far an arc written in whole tenths ends up from the arc that was meant, both as the
 * file states it and as kpx plots it. The kpx side is rebuilt with float arithmetic and angles in
 * degrees, so that its rounding shows in the result; the geometry around it is in double and
 * radians. Each drawn path is an arc followed by a straight move to the end, or for kpx the
 * straight move alone. Points are sampled on the meant arc against the drawn paths and then the
 * other way round, and the largest distance counts.
 */
#include "importer/writing/kpx_arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gerber/coordinates.h"

namespace {

// Compared with radii in the unit kpxMils returns. The limit itself still counts as an arc:
// offsets 6 and 8 give radius 10.
constexpr float kLeastArcRadius = 10;
constexpr double kDegreesPerRadian = 180 / 3.1415926;
constexpr double kTurn = 2 * std::numbers::pi;
// Both paths are looked at every few degrees of their turn: two circles about nearly one
// centre lie apart by an amount that changes slowly round them, and where they part
// most, at their ends, each path's ends are looked at too.
constexpr double kLookEvery = 5 * std::numbers::pi / 180;
constexpr int kSegmentLooks = 4;

const std::string kFlatFileName = "the flat file";

struct Spot {
    double x = 0, y = 0;
};

double apart(Spot a, Spot b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// An arc about `centre` from `start` radius, turning `sweep` radians (counter-clockwise
// positive), its radius going over to `endRadius` along the way.
struct Curve {
    Spot centre;
    double radius = 0, endRadius = 0;
    double startAngle = 0, sweep = 0;

    Spot at(double share) const {
        const double r = radius + (endRadius - radius) * share;
        const double a = startAngle + sweep * share;
        return {centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    }

    // Inside the sweep the distance is taken along the ray from the centre, which is exact for a
    // constant radius and close when the radius changes little. Outside it the nearer end decides.
    double distanceTo(Spot q) const {
        double best = std::min(apart(q, at(0)), apart(q, at(1)));
        const double toQ = std::atan2(q.y - centre.y, q.x - centre.x) - startAngle;
        double along = sweep >= 0 ? toQ : -toQ;
        // The angle is counted from the start in the direction of travel, within one turn: on a
        // clockwise arc starting at 10 degrees, a point at -10 gives toQ -20 and along 20.
        along = std::fmod(along, kTurn);
        if (along < 0) along += kTurn;
        const double span = std::fabs(sweep);
        if (span > 0 && along <= span) {
            const double share = along / span;
            const double r = radius + (endRadius - radius) * share;
            best = std::min(best, std::fabs(apart(q, centre) - r));
        }
        return best;
    }

    // At least two steps, so that the middle of a very short arc is sampled too; 92 degrees takes
    // 19.
    int looks() const { return std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / kLookEvery))); }
};

double distanceToSegment(Spot q, Spot a, Spot b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // A segment of no length counts as the point `a`, which also avoids dividing by zero.
    double t = length2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return apart(q, {a.x + t * dx, a.y + t * dy});
}

}  // namespace

// Degrees counter-clockwise from the x axis. The arctangent covers only half a turn, so the signs
// choose the rest: (1, -1) gives -45 and becomes 315, (-1, -1) gives 45 and becomes 225. A zero
// vector yields 90.
float kpxVectorAngle(float dx, float dy) {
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

// Degrees from a0 to a1, positive for direction 0 (clockwise) and negative otherwise, the opposite
// of Curve's sign. From 10 to 350 it is 20 clockwise and -340 the other way; equal angles make a
// full turn, never none.
float kpxSweep(float arcDirection, float a0, float a1) {
    if (arcDirection == 0) {
        if (a1 == a0) return 360;
        return a1 < a0 ? a0 - a1 : 360 + a0 - a1;
    }
    return a1 > a0 ? a0 - a1 : a0 - a1 - 360;
}

float kpxMils(long long tenths) {
    return convertCoordinate(static_cast<float>(tenths), 10, kFlatFileName);
}

KpxArc kpxArc(float headX, float headY, float x, float y, float i, float j, bool clockwise) {
    KpxArc arc;
    const float radius =
        static_cast<float>(std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j));
    // Below the limit the centre and sweep stay unset, so callers must test asArc before using
    // them.
    arc.asArc = radius >= kLeastArcRadius;
    if (!arc.asArc) return arc;
    const float toEndX = x - headX - i;
    const float toEndY = y - headY - j;
    arc.centreX = headX + i;
    arc.centreY = headY + j;
    arc.sweep = kpxSweep(clockwise ? 0 : 1, kpxVectorAngle(-i, -j), kpxVectorAngle(toEndX, toEndY));
    return arc;
}

// Once the result exceeds `enough` it may be only a lower bound, since the remaining samples are
// skipped.
double kpxArcStray(const FlatArc& meant, long long i, long long j, double enough) {
    const Spot start{static_cast<double>(meant.x0) / 10, static_cast<double>(meant.y0) / 10};
    const Spot end{static_cast<double>(meant.x1) / 10, static_cast<double>(meant.y1) / 10};
    const Spot centre{meant.cx / 10, meant.cy / 10};
    const Curve arc{centre, apart(start, centre), apart(end, centre),
                    std::atan2(start.y - centre.y, start.x - centre.x),
                    meant.clockwise ? -meant.sweep : meant.sweep};

    // The file's own arc, about the centre it names, as a reader draws it: round that
    // centre at the start's distance to the end's direction, then straight to the end.
    const Spot named{start.x + static_cast<double>(i) / 10, start.y + static_cast<double>(j) / 10};
    const double namedStart = std::atan2(start.y - named.y, start.x - named.x);
    double namedSweep = std::atan2(end.y - named.y, end.x - named.x) - namedStart;
    if (meant.clockwise) namedSweep = -namedSweep;
    // Equal directions become a full turn here, as in kpxSweep.
    while (namedSweep <= 0)
        namedSweep += kTurn;
    while (namedSweep > kTurn)
        namedSweep -= kTurn;
    const double namedRadius = apart(start, named);
    const Curve written{named, namedRadius, namedRadius, namedStart,
                        meant.clockwise ? -namedSweep : namedSweep};
    const Spot writtenEnd = written.at(1);
    const auto toWritten = [&](Spot q) {
        return std::min(written.distanceTo(q), distanceToSegment(q, writtenEnd, end));
    };

    const float headX = kpxMils(meant.x0), headY = kpxMils(meant.y0);
    const Spot head{headX, headY};
    const Spot finish{kpxMils(meant.x1), kpxMils(meant.y1)};
    const KpxArc sent = kpxArc(headX, headY, static_cast<float>(finish.x),
                               static_cast<float>(finish.y), kpxMils(i), kpxMils(j),
                               meant.clockwise);
    // What the plotter draws: its arc about the centre sent, from the head, and the
    // straight move to the end; or the straight move alone.
    Spot lineFrom = head;
    Curve plotted;
    if (sent.asArc) {
        const Spot c{sent.centreX, sent.centreY};
        const double r = apart(head, c);
        // The sweep is negated because kpx counts clockwise as positive: 90 becomes about -1.57
        // radians.
        plotted = {c, r, r, std::atan2(head.y - c.y, head.x - c.x),
                   -static_cast<double>(sent.sweep) / kDegreesPerRadian};
        lineFrom = plotted.at(1);
    }
    const auto toPlotted = [&](Spot q) {
        double d = distanceToSegment(q, lineFrom, finish);
        // Without an arc `plotted` is still a default curve at the origin and must not be measured
        // against.
        if (sent.asArc) d = std::min(d, plotted.distanceTo(q));
        return d;
    };

    double stray = 0;
    const int looks = arc.looks();
    for (int k = 0; k <= looks; ++k) {
        const Spot p = arc.at(static_cast<double>(k) / looks);
        stray = std::max({stray, toPlotted(p), toWritten(p)});
        if (stray > enough) return stray;
    }
    // The reverse look is needed because a short arc lies wholly on a near-full circle drawn by
    // mistake; only the circle's own points reveal the excess.
    const int writtenLooks = written.looks();
    for (int k = 0; k <= writtenLooks; ++k)
        stray = std::max(stray, arc.distanceTo(written.at(static_cast<double>(k) / writtenLooks)));
    if (stray > enough) return stray;
    if (sent.asArc) {
        const int plottedLooks = plotted.looks();
        for (int k = 0; k <= plottedLooks; ++k)
            stray = std::max(stray, arc.distanceTo(plotted.at(static_cast<double>(k) / plottedLooks)));
    }
    // With no arc plotted this samples the chord, whose middle usually strays most: a half circle
    // of radius 5 gives 5 there.
    for (int k = 0; k <= kSegmentLooks; ++k) {
        const double t = static_cast<double>(k) / kSegmentLooks;
        stray = std::max({stray,
                          arc.distanceTo({lineFrom.x + t * (finish.x - lineFrom.x),
                                          lineFrom.y + t * (finish.y - lineFrom.y)}),
                          arc.distanceTo({writtenEnd.x + t * (end.x - writtenEnd.x),
                                          writtenEnd.y + t * (end.y - writtenEnd.y)})});
    }
    return stray;
}
