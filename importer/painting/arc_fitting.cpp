#include "importer/painting/arc_fitting.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;

constexpr double kFullTurn = 2 * std::numbers::pi;
// A chord turning more than this about its arc's centre is no chord of a curve.
constexpr double kLargestStep = std::numbers::pi / 2;
// Of a full turn: how far short of one an arc that does not close must stay, and how
// near one an arc that closes must come.
constexpr double kTurnSlack = 1e-9;
// Area units: an inch. A larger radius is no curve of a pad or a clearance; its arc
// would need offsets to its centre beyond what the flat file holds, and the plotter's
// own chords of it would stray farther than any tolerance.
constexpr double kLargestRadius = 1e5;
// The circle of a run is fitted again, over the whole run, when a move leaves the
// circle fitted to its beginning, while the points checked again stay within this
// many times the run's moves.
constexpr double kRefitBudget = 8;

struct Circle {
    IntPoint centre{};
    double radius = 0;  // from the run's first point, where the plotter's arc starts
};

double distance(IntPoint a, IntPoint b) {
    return std::hypot(static_cast<double>(a.X - b.X), static_cast<double>(a.Y - b.Y));
}

// The turn from `a` to `b` seen from `centre`, in (-pi, pi], counter-clockwise positive.
double turn(IntPoint a, IntPoint b, IntPoint centre) {
    const double ax = static_cast<double>(a.X - centre.X);
    const double ay = static_cast<double>(a.Y - centre.Y);
    const double bx = static_cast<double>(b.X - centre.X);
    const double by = static_cast<double>(b.Y - centre.Y);
    return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

// +1 when a, b, c turn counter-clockwise, -1 clockwise, 0 when they are in a line.
double sense(IntPoint a, IntPoint b, IntPoint c) {
    const double cross = static_cast<double>(b.X - a.X) * static_cast<double>(c.Y - b.Y) -
                         static_cast<double>(b.Y - a.Y) * static_cast<double>(c.X - b.X);
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// The circle through a, b and c, its centre rounded to a point of the area. False when
// they are in a line or the radius is beyond kLargestRadius or below `leastRadius`.
bool circleThrough(IntPoint a, IntPoint b, IntPoint c, double leastRadius, Circle& circle) {
    const double bx = static_cast<double>(b.X - a.X), by = static_cast<double>(b.Y - a.Y);
    const double cx = static_cast<double>(c.X - a.X), cy = static_cast<double>(c.Y - a.Y);
    const double d = 2 * (bx * cy - by * cx);
    if (d == 0) return false;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = static_cast<double>(a.X) + (cy * b2 - by * c2) / d;
    const double uy = static_cast<double>(a.Y) + (bx * c2 - cx * b2) / d;
    if (!(std::hypot(ux - static_cast<double>(a.X), uy - static_cast<double>(a.Y)) <=
          kLargestRadius))
        return false;
    circle.centre = {static_cast<ClipperLib::cInt>(std::llround(ux)),
                     static_cast<ClipperLib::cInt>(std::llround(uy))};
    circle.radius = distance(a, circle.centre);
    return circle.radius > 0 && circle.radius >= leastRadius;
}

// One arc that takes the moves of a run: its circle, its turn, how far it has turned.
struct Run {
    const Path& points;
    std::size_t first = 0;
    double tolerance = 0;
    double leastRadius = 0;
    double sense = 0;  // +1 counter-clockwise
    Circle circle;
    double sweep = 0;
    std::size_t end = 0;  // the last point taken

    // Whether the move to points[to] keeps within the tolerance of `c`'s arc, turning
    // the run's way; adds its turn to `swept`. The arc between two points strays from
    // their chord by the sagitta at most, plus the farther point's distance from the
    // circle.
    bool takes(const Circle& c, std::size_t to, double& swept) const {
        const IntPoint from = points[to - 1];
        const double off = std::max(std::fabs(distance(from, c.centre) - c.radius),
                                    std::fabs(distance(points[to], c.centre) - c.radius));
        const double angle = turn(from, points[to], c.centre) * sense;
        if (angle < 0 || angle > kLargestStep) return false;
        if (off + c.radius * (1 - std::cos(angle / 2)) > tolerance) return false;
        swept += angle;
        // An arc that does not close turns less than once round (its move names only its
        // end); one that closes turns once round exactly.
        if (points[to] == points[first])
            return std::fabs(swept - kFullTurn) <= kTurnSlack * kFullTurn;
        return swept < kFullTurn * (1 - kTurnSlack);
    }

    // Whether `c` takes every move from the first point to points[to]; its sweep.
    bool takesAll(const Circle& c, std::size_t to, double& swept) const {
        swept = 0;
        for (std::size_t k = first + 1; k <= to; ++k) {
            if (!takes(c, k, swept)) return false;
        }
        return true;
    }

    bool closed() const { return end > first && points[end] == points[first]; }
};

// The longest run of moves from points[first] up to at most points[last] that one arc
// takes; its end is `first` when no arc takes two moves or more.
Run longestArc(const Path& points, std::size_t first, std::size_t last, double tolerance,
               double leastRadius) {
    Run run{points, first, tolerance, leastRadius, 0, Circle{}, 0, first};
    if (last < first + 2) return run;
    // The first circle: through the first point and two more, spread as far as a circle
    // through them still takes every move between, since three close points rounded to
    // the grid give a poor circle. A start that no circle takes costs a few checks.
    double taken = 0;  // the sense of the circle that took the run so far
    for (std::size_t k = 1; first + 2 * k <= last; k *= 2) {
        const std::size_t end = first + 2 * k;
        const double turnSense = sense(points[first], points[first + k], points[end]);
        Circle circle;
        double swept = 0;
        run.sense = turnSense;
        if (turnSense != 0 &&
            circleThrough(points[first], points[first + k], points[end], leastRadius, circle) &&
            run.takesAll(circle, end, swept)) {
            run.circle = circle;
            run.sweep = swept;
            run.end = end;
            taken = turnSense;
            if (run.closed()) break;
            continue;
        }
        if (run.end > first || k >= 4) break;
    }
    run.sense = taken;
    if (run.end == first || run.closed()) return run;
    // Where a move leaves the circle, a circle through points spread over the whole run,
    // when it takes every move of it: the points are rounded to the area's grid, and a
    // circle through the run's first points drifts from the curve farther on.
    const auto refitted = [&](std::size_t j) {
        const std::size_t moves = j - first;
        const bool halfRound =
            run.sweep > std::numbers::pi;  // the end may come back near the start
        const std::size_t middle = first + (halfRound ? moves / 3 : moves / 2);
        const std::size_t third = halfRound ? first + 2 * moves / 3 : j;
        Circle refit;
        double swept = 0;
        if (!circleThrough(points[first], points[middle], points[third], run.leastRadius, refit) ||
            !run.takesAll(refit, j, swept))
            return false;
        run.circle = refit;
        run.sweep = swept;
        run.end = j;
        return true;
    };
    double checked = 0;  // points checked again for circles fitted anew
    for (std::size_t j = run.end + 1; j <= last && !run.closed(); ++j) {
        const std::size_t moves = j - first;
        double swept = run.sweep;
        if (run.takes(run.circle, j, swept)) {
            run.sweep = swept;
            run.end = j;
            continue;
        }
        if (checked + static_cast<double>(moves) > kRefitBudget * static_cast<double>(moves)) break;
        checked += static_cast<double>(moves);
        if (!refitted(j)) break;
    }
    return run;
}

// The stroke with its arcs fitted in one pass from its start; `firstArcEnd` is where
// the first arc ends, in `stroke`'s points, when it is its first move (else 0).
PaintStroke fittedStroke(const PaintStroke& stroke, double tolerance, double leastRadius,
                         std::size_t& firstArcEnd) {
    const Path& points = stroke.points;
    PaintStroke result;
    result.pen = stroke.pen;
    result.points.push_back(points.front());
    firstArcEnd = 0;
    std::size_t next = 0;  // of stroke.bends
    std::size_t i = 0;
    while (i + 1 < points.size()) {
        if (next < stroke.bends.size() && stroke.bends[next].index == i + 1) {
            PaintBend bend = stroke.bends[next++];
            result.points.push_back(points[i + 1]);
            bend.index = result.points.size() - 1;
            result.bends.push_back(bend);
            ++i;
            continue;
        }
        const std::size_t last =
            next < stroke.bends.size() ? stroke.bends[next].index - 1 : points.size() - 1;
        const Run run = longestArc(points, i, last, tolerance, leastRadius);
        if (run.end >= i + 2) {
            if (i == 0) firstArcEnd = run.end;
            result.points.push_back(points[run.end]);
            result.bends.push_back({result.points.size() - 1, run.circle.centre, run.sense < 0});
            i = run.end;
        } else {
            result.points.push_back(points[i + 1]);
            ++i;
        }
    }
    return result;
}

}  // namespace

void fitArcs(PaintStroke& stroke, double tolerance, double leastRadius) {
    if (stroke.points.size() < 3 || !(tolerance > 0)) return;
    std::size_t firstArcEnd = 0;
    PaintStroke result = fittedStroke(stroke, tolerance, leastRadius, firstArcEnd);
    const Path& points = stroke.points;
    const bool closed = points.front() == points.back();
    // A loop that starts inside an arc would plot it as two: start it again where the
    // first arc ends, which is where one arc ended and something else began.
    if (closed && stroke.bends.empty() && firstArcEnd > 0 && firstArcEnd + 1 < points.size()) {
        PaintStroke turned;
        turned.pen = stroke.pen;
        turned.points.reserve(points.size());
        turned.points.insert(turned.points.end(),
                             points.begin() + static_cast<std::ptrdiff_t>(firstArcEnd),
                             points.end());
        turned.points.insert(turned.points.end(), points.begin() + 1,
                             points.begin() + static_cast<std::ptrdiff_t>(firstArcEnd) + 1);
        std::size_t unused = 0;
        PaintStroke again = fittedStroke(turned, tolerance, leastRadius, unused);
        if (again.points.size() < result.points.size()) result = std::move(again);
    }
    stroke = std::move(result);
}
