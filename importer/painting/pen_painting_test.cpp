#include "importer/painting/pen_painting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "importer/painting/arc_fitting.h"
#include "importer/painting/area_operations.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr cInt kMil = 100;  // area units

Path rectangle(double x0, double y0, double x1, double y1) {
    return {{std::llround(x0 * kMil), std::llround(y0 * kMil)},
            {std::llround(x1 * kMil), std::llround(y0 * kMil)},
            {std::llround(x1 * kMil), std::llround(y1 * kMil)},
            {std::llround(x0 * kMil), std::llround(y1 * kMil)}};
}

// Clockwise, as a hole is.
Path hole(double cx, double cy, double radius) {
    Path path;
    for (int i = 0; i < 180; ++i) {
        const double angle = -i * 2 * std::numbers::pi / 180;
        path.push_back({std::llround((cx + radius * std::cos(angle)) * kMil),
                        std::llround((cy + radius * std::sin(angle)) * kMil)});
    }
    return path;
}

PaintPen round(double mils) { return {PenShape::kRound, mils * 10, mils * 10}; }

// The demo wheel's drawing apertures from 5 mil up, the hole pass's left out.
PaintPens wheelPens() {
    return {round(5),  round(8),  round(10),  round(12),
            round(15), round(20), round(40),  round(50),
            round(60), round(63), round(80),  round(100),
            round(120), {PenShape::kSquare, 400, 400}, {PenShape::kRectangle, 590, 390}};
}

// The points the pen goes through, its arcs in steps of a degree at most.
Path pathOf(const PaintStroke& stroke) {
    Path path{stroke.points.front()};
    std::size_t bend = 0;
    for (std::size_t n = 1; n < stroke.points.size(); ++n) {
        const IntPoint from = stroke.points[n - 1];
        const IntPoint to = stroke.points[n];
        if (bend < stroke.bends.size() && stroke.bends[bend].index == n) {
            const PaintBend& arc = stroke.bends[bend++];
            const double cx = static_cast<double>(arc.centre.X);
            const double cy = static_cast<double>(arc.centre.Y);
            const double start = std::atan2(static_cast<double>(from.Y) - cy,
                                            static_cast<double>(from.X) - cx);
            const double end =
                std::atan2(static_cast<double>(to.Y) - cy, static_cast<double>(to.X) - cx);
            double sweep = arc.clockwise ? start - end : end - start;
            while (sweep <= 0)
                sweep += 2 * std::numbers::pi;
            const double radius = std::hypot(static_cast<double>(from.X) - cx,
                                             static_cast<double>(from.Y) - cy);
            const int steps = static_cast<int>(std::ceil(sweep / (std::numbers::pi / 180)));
            for (int k = 1; k < steps; ++k) {
                const double angle = start + (arc.clockwise ? -1 : 1) * sweep * k / steps;
                path.push_back({std::llround(cx + radius * std::cos(angle)),
                                std::llround(cy + radius * std::sin(angle))});
            }
        }
        path.push_back(to);
    }
    return path;
}

// What the pens expose along the strokes, each of its own width.
Area footprint(const Painting& painting, const PaintPens& pens) {
    Area exposed;
    for (const PaintStroke& stroke : painting.strokes) {
        const double radius = pens[static_cast<std::size_t>(stroke.pen)].xSize * 10 / 2;
        ClipperLib::ClipperOffset offset(2, 0.25);
        Path points = pathOf(stroke);
        if (points.size() == 1) points.push_back(points.front());
        offset.AddPath(points, ClipperLib::jtRound, ClipperLib::etOpenRound);
        Paths disc;
        offset.Execute(disc, radius);
        exposed.insert(exposed.end(), disc.begin(), disc.end());
    }
    return unitedArea(exposed);
}

Area widened(const Area& area, double by) {
    ClipperLib::ClipperOffset offset(2, 0.25);
    offset.AddPaths(area, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths result;
    offset.Execute(result, by);
    return result;
}

// What the plotter moves: a track for each straight move, one arc for each bend.
long moves(const Painting& painting) {
    long count = 0;
    for (const PaintStroke& stroke : painting.strokes)
        count += stroke.points.size() > 1 ? static_cast<long>(stroke.points.size() - 1) : 1;
    return count;
}

double perimeter(const Area& area) {
    double length = 0;
    for (const Path& path : area) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const IntPoint a = path[i];
            const IntPoint b = path[(i + 1) % path.size()];
            length += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
        }
    }
    return length;
}

struct PenCase {
    std::string name;
    Area area;
    double widestUsed;  // mils: the widest pen the painting is to use
    // Fewer moves than the one-pen painting with its arcs; else the wider pens do not pay
    // (the corners and a neck they leave cost the paint width as much as the whole) and
    // it is that painting.
    bool fewerMoves;
    friend std::ostream& operator<<(std::ostream& out, const PenCase& c) { return out << c.name; }
};

class PenPaintingTest : public ::testing::TestWithParam<PenCase> {};

// Judged by area: the pens' footprints lie inside the area but for the rounding of the
// polygons, leave no more of it clear than the one-pen painting with the narrowest, and
// take fewer moves; the widest pen that fits does the inside.
TEST_P(PenPaintingTest, ExposesWhatOnePenDoesInsideTheAreaWithFewerMoves) {
    const PenCase& c = GetParam();
    const PaintPens pens = wheelPens();
    const Painting painting = paintWithPens(c.area, pens);
    const Painting onePen = paintArea(c.area, pens[0].xSize);

    double widest = 0;
    for (const PaintStroke& stroke : painting.strokes)
        widest = std::max(widest, pens[static_cast<std::size_t>(stroke.pen)].xSize / 10);
    EXPECT_EQ(widest, c.widestUsed);

    // Outside the area only what the one-pen painting exposes there too (the centre line
    // of a narrow part), and the rounding: a band an area unit wide round the edges, and
    // the chords of a pen's round insets and openings, each of which cuts into a hole or
    // an inner corner by up to their tolerance.
    const Area exposed = footprint(painting, pens);
    const Area byOnePen = unitedArea([&] {
        Area both = c.area;
        const Area onePenExposed = footprint(onePen, pens);
        both.insert(both.end(), onePenExposed.begin(), onePenExposed.end());
        return both;
    }());
    const double rounding = perimeter(c.area);
    EXPECT_LE(areaSize(areaDifference(exposed, byOnePen)), rounding);
    const double chords = std::max(0.25, widest * 100 / 2 / 500);
    for (const Path& beyond : areaDifference(exposed, widened(byOnePen, 2 * chords + 2)))
        ADD_FAILURE() << "exposed beyond the rounding near " << beyond.front().X << ", "
                      << beyond.front().Y << ": " << ClipperLib::Area(beyond) << " square units";

    const double clear = areaSize(areaDifference(c.area, exposed));
    const double clearByOnePen = areaSize(areaDifference(c.area, footprint(onePen, pens)));
    EXPECT_LE(clear, clearByOnePen + rounding) << clear << " left clear, one pen " << clearByOnePen;
    EXPECT_EQ(painting.narrowParts, onePen.narrowParts);
    EXPECT_EQ(painting.hairlines, onePen.hairlines);

    Painting onePenArcs = onePen;
    if (kPaintArcs) {
        for (PaintStroke& stroke : onePenArcs.strokes)
            fitArcs(stroke, 1.5);
    }
    if (c.fewerMoves) {
        EXPECT_LT(moves(painting), moves(onePenArcs));
    } else {
        EXPECT_EQ(moves(painting), moves(onePenArcs));
    }
    // Widest pen first, so that an area's strokes come to the film grouped by pen.
    for (std::size_t n = 1; n < painting.strokes.size(); ++n) {
        EXPECT_GE(pens[static_cast<std::size_t>(painting.strokes[n - 1].pen)].xSize,
                  pens[static_cast<std::size_t>(painting.strokes[n].pen)].xSize);
    }
}

// A ground pour with clearances round the pads, 30 mil wide on a 250 mil grid.
Area pour() {
    Area area{rectangle(0, 0, 1500, 1000)};
    for (int column = 0; column < 6; ++column) {
        for (int row = 0; row < 4; ++row)
            area.push_back(hole(125 + column * 250, 125 + row * 250, 15));
    }
    return area;
}

Area neck() {
    // Two pads joined by a neck of 3 mil, narrower than the paint aperture.
    return unitedArea({rectangle(0, 0, 200, 200), rectangle(199, 98.5, 401, 101.5),
                       rectangle(400, 0, 600, 200)});
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PenPaintingTest,
    ::testing::Values(PenCase{"Plane", {rectangle(0, 0, 2000, 1500)}, 80, true},
                      // Round its holes the wider pens pay with the loops as circles only.
                      PenCase{"PourWithRoundHoles", pour(), kPaintArcs ? 80.0 : 5.0, kPaintArcs},
                      PenCase{"SmallRectangle", {rectangle(0, 0, 500, 300)}, 80, true},
                      PenCase{"ThinNeck", neck(), 5, false},
                      PenCase{"LShape",
                              unitedArea({rectangle(0, 0, 300, 60), rectangle(0, 0, 60, 300)}),
                              40, true}),
    [](const ::testing::TestParamInfo<PenCase>& info) { return info.param.name; });

TEST(PenPaintingTest, OnlyThePaintWidthIsTheOnePenPaintingWithItsArcs) {
    Area area{rectangle(0, 0, 100, 50), hole(50, 25, 10)};
    const Painting painting = paintWithPens(area, {round(5)});
    Painting onePen = paintArea(area, 50);
    if (kPaintArcs) {
        for (PaintStroke& stroke : onePen.strokes)
            fitArcs(stroke, 1.5);
        // The loop round the hole is one full circle.
        bool circle = false;
        for (const PaintStroke& stroke : painting.strokes)
            circle = circle || (stroke.points.size() == 2 && stroke.bends.size() == 1);
        EXPECT_TRUE(circle);
    }
    ASSERT_EQ(painting.strokes.size(), onePen.strokes.size());
    for (std::size_t n = 0; n < painting.strokes.size(); ++n) {
        EXPECT_EQ(painting.strokes[n].points, onePen.strokes[n].points);
        EXPECT_EQ(painting.strokes[n].bends.size(), onePen.strokes[n].bends.size());
        EXPECT_EQ(painting.strokes[n].pen, 0);
    }
}

TEST(PenPaintingTest, AnAreaNoWiderPenFitsIsPaintedWithThePaintWidth) {
    const Area area{rectangle(0, 0, 300, 12)};
    const Painting painting = paintWithPens(area, wheelPens());
    ASSERT_FALSE(painting.strokes.empty());
    for (const PaintStroke& stroke : painting.strokes)
        EXPECT_LE(wheelPens()[static_cast<std::size_t>(stroke.pen)].xSize, 100);
}

TEST(PenPaintingTest, LadderOfPensEachTwiceTheLastWidestFirst) {
    const std::vector<int> ladder = pensToTry(wheelPens());
    std::vector<double> widths;
    for (const int k : ladder)
        widths.push_back(wheelPens()[static_cast<std::size_t>(k)].xSize / 10);
    EXPECT_EQ(widths, (std::vector<double>{80, 40, 20, 10}));
    EXPECT_TRUE(pensToTry({round(5), {PenShape::kSquare, 400, 400}}).empty());
}

TEST(PenPaintingTest, NeedsARoundPenFirst) {
    const Area area{rectangle(0, 0, 100, 50)};
    EXPECT_THROW(paintWithPens(area, {}), std::invalid_argument);
    EXPECT_THROW(paintWithPens(area, {{PenShape::kSquare, 50, 50}}), std::invalid_argument);
}

// A loop round a hole becomes one full circle; a run of chords that hardly turns keeps
// its chords, for the circle it fits is far larger than the film and a full turn of it
// would expose a ring across the plot.
TEST(PenPaintingTest, ArcsWhereTheChordsFollowACircleOfTheFilm) {
    Painting painting;
    PaintStroke loop;
    for (int i = 0; i < 180; ++i) {
        const double angle = i * 2 * std::numbers::pi / 180;
        loop.points.push_back(
            {std::llround(2000 * std::cos(angle)), std::llround(2000 * std::sin(angle))});
    }
    loop.points.push_back(loop.points.front());
    painting.strokes.push_back(loop);
    const PaintStroke straight{{{0, 0}, {100000, 3}, {200000, 0}, {100000, -3}, {0, 0}}, 0, {}};
    painting.strokes.push_back(straight);
    const Painting arcs = withArcs(painting, 50);
    ASSERT_EQ(arcs.strokes.size(), 2u);
    EXPECT_EQ(arcs.strokes[0].points.size(), 2u);
    ASSERT_EQ(arcs.strokes[0].bends.size(), 1u);
    EXPECT_LE(std::hypot(static_cast<double>(arcs.strokes[0].bends[0].centre.X),
                         static_cast<double>(arcs.strokes[0].bends[0].centre.Y)),
              2);
    EXPECT_EQ(arcs.strokes[1].points, straight.points);
    EXPECT_TRUE(arcs.strokes[1].bends.empty());
}

}  // namespace
