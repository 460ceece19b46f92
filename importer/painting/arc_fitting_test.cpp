#include "importer/painting/arc_fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;

constexpr double kPi = std::numbers::pi;

// The loop the polygon library makes round a point at `radius`, as the painting's
// insets and footprints get it, closed.
Path clipperCircle(double radius, IntPoint centre = {0, 0}) {
    ClipperLib::ClipperOffset offset(2, 0.25);
    offset.AddPath({centre}, ClipperLib::jtRound, ClipperLib::etOpenRound);
    ClipperLib::Paths result;
    offset.Execute(result, radius);
    Path loop = result.at(0);
    loop.push_back(loop.front());
    return loop;
}

// A w x h rectangle grown by `radius` with round corners, closed.
Path clipperRoundedRectangle(cInt w, cInt h, double radius) {
    ClipperLib::ClipperOffset offset(2, 0.25);
    offset.AddPath({{0, 0}, {w, 0}, {w, h}, {0, h}}, ClipperLib::jtRound,
                   ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, radius);
    Path loop = result.at(0);
    loop.push_back(loop.front());
    return loop;
}

// A closed loop started at its point `start` instead.
Path startedAt(const Path& loop, std::size_t start) {
    Path turned(loop.begin() + static_cast<std::ptrdiff_t>(start), loop.end() - 1);
    turned.insert(turned.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(start));
    turned.push_back(turned.front());
    return turned;
}

IntPoint gridPoint(double x, double y) {
    return {std::llround(x), std::llround(y)};
}

struct Spot {
    double x = 0, y = 0;
};

Spot spot(IntPoint p) {
    return {static_cast<double>(p.X), static_cast<double>(p.Y)};
}

double distanceToSegment(Spot p, Spot a, Spot b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// One move of a stroke as the plotter makes it: a line, or an arc about its centre from
// where it starts (then a line to the point, for what the arc's end misses of it).
struct Move {
    Spot from, to;
    bool bent = false;
    Spot centre;
    double radius = 0, start = 0, sweep = 0;  // the sweep signed, counter-clockwise positive
};

std::vector<Move> movesOf(const PaintStroke& stroke) {
    std::vector<Move> moves;
    std::size_t next = 0;
    for (std::size_t i = 1; i < stroke.points.size(); ++i) {
        Move move;
        move.from = spot(stroke.points[i - 1]);
        move.to = spot(stroke.points[i]);
        if (next < stroke.bends.size() && stroke.bends[next].index == i) {
            const PaintBend& bend = stroke.bends[next++];
            move.bent = true;
            move.centre = spot(bend.centre);
            const Spot c = move.centre;
            move.radius = std::hypot(move.from.x - c.x, move.from.y - c.y);
            move.start = std::atan2(move.from.y - c.y, move.from.x - c.x);
            double sweep = std::atan2(move.to.y - c.y, move.to.x - c.x) - move.start;
            if (bend.clockwise) sweep = -sweep;
            while (sweep <= 0)
                sweep += 2 * kPi;
            while (sweep > 2 * kPi)
                sweep -= 2 * kPi;
            if (stroke.points[i] == stroke.points[i - 1]) sweep = 2 * kPi;
            move.sweep = bend.clockwise ? -sweep : sweep;
        }
        moves.push_back(move);
    }
    return moves;
}

Spot arcEnd(const Move& m) {
    return {m.centre.x + m.radius * std::cos(m.start + m.sweep),
            m.centre.y + m.radius * std::sin(m.start + m.sweep)};
}

double distanceToMove(Spot p, const Move& m) {
    if (!m.bent) return distanceToSegment(p, m.from, m.to);
    const Spot end = arcEnd(m);
    double nearest =
        std::min(std::hypot(p.x - m.from.x, p.y - m.from.y), distanceToSegment(p, end, m.to));
    double along = std::atan2(p.y - m.centre.y, p.x - m.centre.x) - m.start;
    if (m.sweep < 0) along = -along;
    while (along < 0)
        along += 2 * kPi;
    while (along >= 2 * kPi)
        along -= 2 * kPi;
    if (along <= std::fabs(m.sweep))
        nearest =
            std::min(nearest, std::fabs(std::hypot(p.x - m.centre.x, p.y - m.centre.y) - m.radius));
    return nearest;
}

// Points along the moves, lines every 10 area units, arcs so finely that what lies
// between two of them strays less than 0.005 from their chord.
std::vector<Spot> traced(const std::vector<Move>& moves) {
    std::vector<Spot> spots;
    auto line = [&](Spot a, Spot b) {
        const int pieces =
            std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 10)));
        for (int k = 0; k <= pieces; ++k) {
            const double t = static_cast<double>(k) / pieces;
            spots.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    };
    for (const Move& m : moves) {
        if (!m.bent) {
            line(m.from, m.to);
            continue;
        }
        const double step = 2 * std::acos(std::max(0.0, 1 - 0.005 / m.radius));
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(m.sweep) / step)));
        for (int k = 0; k <= pieces; ++k) {
            const double a = m.start + m.sweep * k / pieces;
            spots.push_back(
                {m.centre.x + m.radius * std::cos(a), m.centre.y + m.radius * std::sin(a)});
        }
        line(arcEnd(m), m.to);
    }
    return spots;
}

double farthestFrom(const std::vector<Spot>& spots, const std::vector<Move>& moves) {
    double farthest = 0;
    for (const Spot& s : spots) {
        double nearest = 1e300;
        for (const Move& m : moves)
            nearest = std::min(nearest, distanceToMove(s, m));
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

// The fitted stroke strays no farther than the tolerance from the chords, and they no
// farther from it.
void expectWithin(const PaintStroke& fitted, const Path& chords, double tolerance) {
    const std::vector<Move> path = movesOf(fitted);
    const std::vector<Move> given = movesOf(PaintStroke{chords, 0, {}});
    EXPECT_LE(farthestFrom(traced(path), given), tolerance + 0.01);
    EXPECT_LE(farthestFrom(traced(given), path), tolerance + 0.01);
}

TEST(ArcFittingTest, LoopRoundARoundHoleIsOneFullCircle) {
    for (const double radius : {250.0, 2000.0, 30000.0}) {
        SCOPED_TRACE(radius);
        const Path loop = clipperCircle(radius, {12345, -678});
        ASSERT_GE(loop.size(), 40u);
        PaintStroke stroke{loop, 3, {}};
        fitArcs(stroke, 2);
        ASSERT_EQ(stroke.points.size(), 2u);
        EXPECT_EQ(stroke.points[0], stroke.points[1]);
        ASSERT_EQ(stroke.bends.size(), 1u);
        EXPECT_EQ(stroke.bends[0].index, 1u);
        EXPECT_LE(std::hypot(static_cast<double>(stroke.bends[0].centre.X - 12345),
                             static_cast<double>(stroke.bends[0].centre.Y + 678)),
                  1.5);
        EXPECT_EQ(stroke.pen, 3);
        expectWithin(stroke, loop, 2);
    }
}

// The plotter draws a curve tighter than 10 mils as its chord: the corners of a rounded
// rectangle 8 mils round are no arc's (what arcs there are run wider, along chords and
// the sides), those 12 mils round one arc each.
TEST(ArcFittingTest, CurvesTighterThanTheLeastRadiusStayInChords) {
    for (const double corner : {800.0, 1200.0}) {
        SCOPED_TRACE(corner);
        const Path loop = clipperRoundedRectangle(6000, 3000, corner);
        PaintStroke stroke{loop, 0, {}};
        fitArcs(stroke, 2, kLeastPlottedArcRadius);
        if (corner > kLeastPlottedArcRadius) {
            EXPECT_EQ(stroke.bends.size(), 4u);
        }
        for (const PaintBend& bend : stroke.bends) {
            const ClipperLib::IntPoint from = stroke.points[bend.index - 1];
            EXPECT_GE(std::hypot(static_cast<double>(from.X - bend.centre.X),
                                 static_cast<double>(from.Y - bend.centre.Y)),
                      kLeastPlottedArcRadius);
        }
        expectWithin(stroke, loop, 2);
    }
}

TEST(ArcFittingTest, TurnOfTheLoopGivesTheTurnOfTheArc) {
    Path loop = clipperCircle(2000);
    for (const bool reversed : {false, true}) {
        if (reversed) std::reverse(loop.begin(), loop.end());
        PaintStroke stroke{loop, 0, {}};
        fitArcs(stroke, 2);
        ASSERT_EQ(stroke.bends.size(), 1u);
        EXPECT_EQ(stroke.bends[0].clockwise, reversed);
        expectWithin(stroke, loop, 2);
    }
}

TEST(ArcFittingTest, RoundedRectangleIsFourLinesAndFourArcsWhereverItStarts) {
    const Path loop = clipperRoundedRectangle(6000, 3000, 800);
    ASSERT_GE(loop.size(), 40u);
    for (const std::size_t start :
         {std::size_t{0}, std::size_t{3}, loop.size() / 3, loop.size() - 3}) {
        SCOPED_TRACE(start);
        const Path turned = startedAt(loop, start);
        PaintStroke stroke{turned, 0, {}};
        fitArcs(stroke, 2);
        EXPECT_EQ(stroke.points.size(), 9u);
        EXPECT_EQ(stroke.points.front(), stroke.points.back());
        ASSERT_EQ(stroke.bends.size(), 4u);
        for (const PaintBend& bend : stroke.bends) {
            // Each about a corner of the rectangle.
            const bool atCorner =
                (std::llabs(bend.centre.X) <= 2 || std::llabs(bend.centre.X - 6000) <= 2) &&
                (std::llabs(bend.centre.Y) <= 2 || std::llabs(bend.centre.Y - 3000) <= 2);
            EXPECT_TRUE(atCorner) << bend.centre.X << ", " << bend.centre.Y;
        }
        expectWithin(stroke, turned, 2);
    }
}

TEST(ArcFittingTest, ToleranceBelowTheChordsSagittaKeepsTheCircleInChords) {
    // The chords of a 20 mil circle lie 0.25 from it: within 0.1 of them no arc takes
    // more than a few, the rounding of their ends to the grid aside.
    const Path loop = clipperCircle(2000);
    PaintStroke stroke{loop, 0, {}};
    fitArcs(stroke, 0.1);
    EXPECT_GT(stroke.points.size(), loop.size() / 3);
    expectWithin(stroke, loop, 0.1);
}

TEST(ArcFittingTest, CornersAndZigzagsStayAsTheyAre) {
    const std::vector<Path> cases = {
        {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}},
        {{0, 0}, {100, 300}, {200, 0}, {300, 300}, {400, 0}, {500, 300}},
        {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Path& path : cases) {
        PaintStroke stroke{path, 1, {}};
        fitArcs(stroke, 5);
        EXPECT_TRUE(stroke.bends.empty());
        EXPECT_EQ(stroke.points, path);
    }
}

TEST(ArcFittingTest, OpenStrokeKeepsItsEndsAndItsStraightTail) {
    // A half circle of 120 chords, then a straight run of three moves.
    Path path;
    for (int k = 0; k <= 120; ++k) {
        const double a = kPi * k / 120;
        path.push_back(gridPoint(5000 * std::cos(a), 5000 * std::sin(a)));
    }
    path.push_back({-5000, -1000});
    path.push_back({-3000, -3000});
    path.push_back({-1000, -1000});
    PaintStroke stroke{path, 0, {}};
    fitArcs(stroke, 2);
    ASSERT_EQ(stroke.bends.size(), 1u);
    EXPECT_EQ(stroke.bends[0].index, 1u);
    EXPECT_FALSE(stroke.bends[0].clockwise);
    EXPECT_EQ(stroke.points,
              (Path{{5000, 0}, {-5000, 0}, {-5000, -1000}, {-3000, -3000}, {-1000, -1000}}));
    expectWithin(stroke, path, 2);
}

TEST(ArcFittingTest, MovesThatAreArcsAlreadyStay) {
    // Chords of a quarter circle, an arc move, then chords of another quarter circle.
    Path path;
    for (int k = 0; k <= 80; ++k) {
        const double a = kPi / 2 * k / 80;
        path.push_back(gridPoint(4000 * std::cos(a), 4000 * std::sin(a)));
    }
    path.push_back({-4000, 0});  // a quarter about the origin, given as an arc
    for (int k = 1; k <= 80; ++k) {
        const double a = kPi + kPi / 2 * k / 80;
        path.push_back(gridPoint(4000 * std::cos(a), 4000 * std::sin(a)));
    }
    PaintStroke stroke{path, 2, {{81, {0, 0}, false}}};
    fitArcs(stroke, 2);
    ASSERT_EQ(stroke.points, (Path{{4000, 0}, {0, 4000}, {-4000, 0}, {0, -4000}}));
    ASSERT_EQ(stroke.bends.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(stroke.bends[k].index, k + 1);
        EXPECT_LE(std::llabs(stroke.bends[k].centre.X) + std::llabs(stroke.bends[k].centre.Y), 2);
    }
}

struct CurveCase {
    std::string name;
    Path path;
    double tolerance;
    std::size_t mostPoints;  // what the fitted stroke may keep
};

std::ostream& operator<<(std::ostream& out, const CurveCase& c) {
    return out << c.name;
}

std::vector<CurveCase> curveCases() {
    std::vector<CurveCase> cases;
    Path ellipse;
    for (int k = 0; k <= 200; ++k) {
        const double a = 2 * kPi * k / 200;
        ellipse.push_back(gridPoint(8000 * std::cos(a), 3000 * std::sin(a)));
    }
    cases.push_back({"Ellipse", ellipse, 3, 60});
    Path spiral;
    for (int k = 0; k <= 400; ++k) {
        const double a = 6 * kPi * k / 400;
        const double r = 2000 + 300 * a;
        spiral.push_back(gridPoint(r * std::cos(a), r * std::sin(a)));
    }
    cases.push_back({"Spiral", spiral, 3, 120});
    Path wave;
    for (int k = 0; k <= 300; ++k)
        wave.push_back(gridPoint(40.0 * k, 2000 * std::sin(k / 25.0)));
    cases.push_back({"Wave", wave, 3, 100});
    Path rough;  // a circle whose points wander by up to 3 units
    for (int k = 0; k <= 150; ++k) {
        const double a = 2 * kPi * k / 150;
        const double r = 3000 + 3 * std::sin(k * 7.3);
        rough.push_back(gridPoint(r * std::cos(a), r * std::sin(a)));
    }
    rough.back() = rough.front();
    cases.push_back({"RoughCircle", rough, 2, 151});
    cases.push_back({"RoundedRectangle", clipperRoundedRectangle(500, 12000, 300), 2, 9});
    cases.push_back({"TinyCircle", clipperCircle(20), 1, 3});
    return cases;
}

class ArcFittingCurveTest : public testing::TestWithParam<CurveCase> {};

// Whatever the curve, the pen keeps within the tolerance of the chords it was given,
// and they of it.
TEST_P(ArcFittingCurveTest, StaysWithinTheToleranceOfTheChords) {
    const CurveCase& c = GetParam();
    PaintStroke stroke{c.path, 0, {}};
    fitArcs(stroke, c.tolerance);
    if (c.path.front() == c.path.back()) {
        EXPECT_EQ(stroke.points.front(), stroke.points.back());  // a loop may start elsewhere
    } else {
        EXPECT_EQ(stroke.points.front(), c.path.front());
        EXPECT_EQ(stroke.points.back(), c.path.back());
    }
    EXPECT_LE(stroke.points.size(), c.mostPoints);
    for (std::size_t k = 1; k < stroke.bends.size(); ++k)
        EXPECT_LT(stroke.bends[k - 1].index, stroke.bends[k].index);
    expectWithin(stroke, c.path, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Curves, ArcFittingCurveTest, testing::ValuesIn(curveCases()),
                         [](const testing::TestParamInfo<CurveCase>& info) {
                             return info.param.name;
                         });

TEST(ArcFittingTest, CircleOfManyShortChordsIsFewArcs) {
    // 200,000 chords of 3 area units, rounded to the grid: work that grew with the square
    // of a run's length would not end, and three points so close make a poor circle.
    Path loop;
    constexpr int kChords = 200000;
    for (int k = 0; k < kChords; ++k) {
        const double a = 2 * kPi * k / kChords;
        loop.push_back(gridPoint(9e4 * std::cos(a), 9e4 * std::sin(a)));
    }
    loop.push_back(loop.front());
    PaintStroke stroke{loop, 0, {}};
    fitArcs(stroke, 2);
    EXPECT_LE(stroke.points.size(), 400u);
    EXPECT_EQ(stroke.points.front(), stroke.points.back());
    const std::vector<Move> moves = movesOf(stroke);
    double farthest = 0;
    for (const IntPoint& p : loop) {
        double nearest = 1e300;
        for (const Move& m : moves)
            nearest = std::min(nearest, distanceToMove(spot(p), m));
        farthest = std::max(farthest, nearest);
    }
    EXPECT_LE(farthest, 2.01);
}

TEST(ArcFittingTest, CurveOfARadiusBeyondAnInchStaysInChords) {
    Path loop;
    for (int k = 0; k < 2000; ++k) {
        const double a = 2 * kPi * k / 2000;
        loop.push_back(gridPoint(1.5e5 * std::cos(a), 1.5e5 * std::sin(a)));
    }
    loop.push_back(loop.front());
    PaintStroke stroke{loop, 0, {}};
    fitArcs(stroke, 2);
    // Three close chords may still be an arc of a smaller circle within the tolerance.
    for (const PaintBend& bend : stroke.bends) {
        const IntPoint from = stroke.points[bend.index - 1];
        EXPECT_LE(std::hypot(static_cast<double>(from.X - bend.centre.X),
                             static_cast<double>(from.Y - bend.centre.Y)),
                  1e5);
    }
    EXPECT_GT(stroke.points.size(), 1000u);
}

}  // namespace
