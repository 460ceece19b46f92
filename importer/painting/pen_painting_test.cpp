#include "importer/painting/pen_painting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "importer/painting/arc_fitting.h"
#include "importer/painting/area_operations.h"
#include "tests/support/area_fixture.h"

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
    for (const Path& beyond : areaDifference(exposed, widenedBy(byOnePen, 2 * chords + 2)))
        ADD_FAILURE() << "exposed beyond the rounding near " << beyond.front().X << ", "
                      << beyond.front().Y << ": " << ClipperLib::Area(beyond) << " square units";

    const double clear = areaSize(areaDifference(c.area, exposed));
    const double clearByOnePen = areaSize(areaDifference(c.area, footprint(onePen, pens)));
    EXPECT_LE(clear, clearByOnePen + rounding) << clear << " left clear, one pen " << clearByOnePen;
    EXPECT_EQ(painting.narrowParts, onePen.narrowParts);
    EXPECT_EQ(painting.hairlines, onePen.hairlines);

    Painting onePenArcs = onePen;
    for (PaintStroke& stroke : onePenArcs.strokes)
        fitArcs(stroke, 1.5, kLeastPlottedArcRadius);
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
    ::testing::Values(PenCase{"Plane", {rectangle(0, 0, 2000, 1500)}, 120, true},
                      PenCase{"PourWithRoundHoles", pour(), 120, true},
                      PenCase{"SmallRectangle", {rectangle(0, 0, 500, 300)}, 120, true},
                      PenCase{"ThinNeck", neck(), 5, false},
                      PenCase{"LShape",
                              unitedArea({rectangle(0, 0, 300, 60), rectangle(0, 0, 60, 300)}),
                              40, true}),
    [](const ::testing::TestParamInfo<PenCase>& info) { return info.param.name; });

// A loop of a narrower pen round a hole that the wider pens left most of is painted
// whole, not cut into the pieces they left: each piece would cost a move to reach. So
// no two strokes of a pen below the widest bend about one hole's centre.
TEST(PenPaintingTest, LoopsRoundHolesAreNotCutIntoPieces) {
    // Clearances of 40 mils on a grid of 125 by 160, as a CAD program's pour has them,
    // and holes of 47 mils at every other corner of the grid: too close to the clearances
    // for the widest pen to pass between, which leaves the narrower ones pieces round
    // the clearances.
    Area area{rectangle(0, 0, 1000, 800)};
    for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < 5; ++row)
            area.push_back(hole(62.5 + column * 125, 80 + row * 160, 20));
    }
    for (int column = 1; column < 8; column += 2) {
        for (int row = 2; row < 5; row += 2)
            area.push_back(hole(column * 125, row * 160, 23.6));
    }
    const PaintPens pens = wheelPens();
    const Painting painting = paintWithPens(area, pens);
    // The widest pen's loops run along its inset, whose contours join round several
    // holes; the narrower ones paint what is left.
    int widest = 0;
    for (const PaintStroke& stroke : painting.strokes) {
        if (pens[static_cast<std::size_t>(stroke.pen)].xSize >
            pens[static_cast<std::size_t>(widest)].xSize)
            widest = stroke.pen;
    }
    std::map<std::pair<int, std::pair<ClipperLib::cInt, ClipperLib::cInt>>, std::size_t> strokeOf;
    int loops = 0;
    for (std::size_t n = 0; n < painting.strokes.size(); ++n) {
        const PaintStroke& stroke = painting.strokes[n];
        if (stroke.pen == widest) continue;
        for (const PaintBend& bend : stroke.bends) {
            // Round a hole: about a centre of the grid, to a mil.
            const ClipperLib::cInt x = (bend.centre.X + 50) / 100 * 100;
            const ClipperLib::cInt y = (bend.centre.Y + 50) / 100 * 100;
            if ((x - 6300) % 12500 != 0 || (y - 8000) % 16000 != 0) continue;
            const auto [at, added] = strokeOf.try_emplace({stroke.pen, {x, y}}, n);
            if (added) ++loops;
            EXPECT_EQ(at->second, n) << "pen " << stroke.pen << " round " << x << ", " << y;
        }
    }
    EXPECT_GE(loops, 30);
}

// A round hole with room round it for a pen the ladder does not try gets one full
// circle of the widest such pen that fits, keeping off the hole and off its neighbour;
// one of a pen the ladder tries is left to that pen's loops. A hole at half a mil is
// circled about the whole mil nearest its centre, wide enough to keep off it.
TEST(PenPaintingTest, RoundHolesWithRoomGetARingOfTheWidestPenThatFits) {
    struct Case {
        double x0, y0;   // mils: the first hole's centre; the second 105 to its right
        double ringPen;  // mils, 0: no ring
    };
    for (const Case c : {Case{300, 500, 63}, Case{300.5, 500.5, 63}}) {
        const Area area{rectangle(0, 0, 1000, 1000), hole(c.x0, c.y0, 20),
                        hole(c.x0 + 105, c.y0, 20)};
        const PaintPens pens = wheelPens();
        const Painting painting = paintWithPens(area, pens);
        for (const double hx : {c.x0, c.x0 + 105}) {
            int rings = 0;
            for (const PaintStroke& stroke : painting.strokes) {
                if (stroke.points.size() != 2 || stroke.points[0] != stroke.points[1] ||
                    stroke.bends.size() != 1)
                    continue;
                const IntPoint centre = stroke.bends[0].centre;
                const double offX = static_cast<double>(centre.X) / kMil - hx;
                const double offY = static_cast<double>(centre.Y) / kMil - c.y0;
                if (std::hypot(offX, offY) > 1) continue;
                ++rings;
                EXPECT_EQ(centre.X % kMil, 0);
                EXPECT_EQ(centre.Y % kMil, 0);
                const double width = pens[static_cast<std::size_t>(stroke.pen)].xSize / 10;
                EXPECT_EQ(width, c.ringPen);
                const double radius =
                    std::hypot(static_cast<double>(stroke.points[0].X - centre.X),
                               static_cast<double>(stroke.points[0].Y - centre.Y)) /
                    kMil;
                const double off = std::hypot(offX, offY);
                // Off the hole all round, and off the neighbour's edge 65 mils away.
                EXPECT_GE(radius - width / 2 - off, 20 - 0.01) << hx;
                EXPECT_LE(radius + width / 2 + off, 85 + 0.01) << hx;
            }
            EXPECT_EQ(rings, c.ringPen > 0 ? 1 : 0) << hx;
        }
    }
    // Room for 45 mils only: 40, a pen of the ladder, whose loop goes round; no ring of
    // another pen, nor a second circle.
    const Area tight{rectangle(0, 0, 1000, 1000), hole(300, 500, 20), hole(385, 500, 20)};
    const Painting painting = paintWithPens(tight, wheelPens());
    int circles = 0;
    for (const PaintStroke& stroke : painting.strokes) {
        if (stroke.points.size() != 2 || stroke.bends.size() != 1) continue;
        const IntPoint centre = stroke.bends[0].centre;
        if (std::hypot(static_cast<double>(centre.X) / kMil - 300,
                       static_cast<double>(centre.Y) / kMil - 500) > 1)
            continue;
        ++circles;
        EXPECT_EQ(wheelPens()[static_cast<std::size_t>(stroke.pen)].xSize, 400);
    }
    EXPECT_LE(circles, 1);
}

TEST(PenPaintingTest, OnlyThePaintWidthIsTheOnePenPaintingWithItsArcs) {
    Area area{rectangle(0, 0, 100, 50), hole(50, 25, 10)};
    const Painting painting = paintWithPens(area, {round(5)});
    Painting onePen = paintArea(area, 50);
    for (PaintStroke& stroke : onePen.strokes)
        fitArcs(stroke, 1.5, kLeastPlottedArcRadius);
    // The loop round the hole is one full circle.
    bool circle = false;
    for (const PaintStroke& stroke : painting.strokes)
        circle = circle || (stroke.points.size() == 2 && stroke.bends.size() == 1);
    EXPECT_TRUE(circle);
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

TEST(PenPaintingTest, LadderOfPensFromTheWidestEachAThirdOfTheOneAbove) {
    const std::vector<int> ladder = pensToTry(wheelPens());
    std::vector<double> widths;
    for (const int k : ladder)
        widths.push_back(wheelPens()[static_cast<std::size_t>(k)].xSize / 10);
    EXPECT_EQ(widths, (std::vector<double>{120, 40, 12}));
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

// Tiles: with no vertices allowed a tile, a pour a thousand mils by five hundred is cut, for
// the paint width alone (a margin of 30 mils), into columns and then rows 125 mils
// across, the cuts on x and y multiples of 125 mils.
constexpr std::size_t kFewVertices = 0;

Area tiledPour() {
    Area area{rectangle(0, 0, 1000, 500)};
    area.push_back(hole(250, 100, 15));  // across a column's edge
    area.push_back(hole(600, 125, 12));  // across a row's edge
    area.push_back(hole(250, 250, 20));  // on a tile's corner
    area.push_back(hole(430, 330, 10));  // inside a tile
    area.push_back(rectangle(426, 326, 434, 334));  // an island in that hole
    area.push_back(hole(875, 125, 8));   // on a corner of the columns' and rows' cuts
    return area;
}

// Two pads joined by a neck of 3 mils, narrower than the paint width, across the edge
// of two columns at x = 250.
Area tiledNeck() {
    return unitedArea({rectangle(0, 0, 240, 500), rectangle(239, 198.5, 261, 201.5),
                       rectangle(260, 0, 1000, 500)});
}

// A pad with a slot narrower than the paint width running in from its edge to a
// tile's corner, and a spike reaching across a row's edge.
Area tiledSlotAndSpike() {
    const Path spike{{std::llround(700 * kMil), std::llround(499 * kMil)},
                     {std::llround(720 * kMil), std::llround(499 * kMil)},
                     {std::llround(708 * kMil), std::llround(640 * kMil)}};
    const Area slotted =
        areaDifference({rectangle(0, 0, 1000, 500)}, {rectangle(0, 248, 250, 252)});
    Area both = slotted;
    both.push_back(spike);
    return unitedArea(both);
}

struct TileCase {
    std::string name;
    Area area;
    PaintPens pens;
    friend std::ostream& operator<<(std::ostream& out, const TileCase& c) { return out << c.name; }
};

class PaintingByTilesTest : public ::testing::TestWithParam<TileCase> {};

// Judged by area against the painting of the area in one piece: the tiles' strokes
// expose nothing of the film that the area and the whole painting leave clear, beyond
// the polygons' rounding; they leave clear nothing of the area that the whole painting
// exposes; and they count the same narrow parts and hairlines, each once.
TEST_P(PaintingByTilesTest, ExposesWhatThePaintingInOnePieceDoes) {
    const TileCase& c = GetParam();
    const std::vector<PaintTile> tiles = paintTiles(c.area, tileMargin(c.pens), kFewVertices);
    ASSERT_GT(tiles.size(), 1u);
    const Painting tiled = paintWithPens(c.area, c.pens, kFewVertices);
    const Painting whole = paintWithPens(c.area, c.pens, std::numeric_limits<std::size_t>::max());

    const Area exposed = footprint(tiled, c.pens);
    const Area byWhole = footprint(whole, c.pens);
    const double rounding = perimeter(c.area);
    const Area allowed = unitedArea([&] {
        Area both = c.area;
        both.insert(both.end(), byWhole.begin(), byWhole.end());
        return both;
    }());
    EXPECT_LE(areaSize(areaDifference(exposed, allowed)), rounding);
    for (const Path& beyond : areaDifference(exposed, widenedBy(allowed, 3)))
        ADD_FAILURE() << "exposed beyond the area near " << beyond.front().X << ", "
                      << beyond.front().Y << ": " << ClipperLib::Area(beyond) << " square units";

    const Area missed = areaDifference(areaIntersection(byWhole, c.area), exposed);
    EXPECT_LE(areaSize(missed), rounding);
    for (const Path& clear : areaDifference(missed, widenedBy(exposed, 3)))
        ADD_FAILURE() << "left clear near " << clear.front().X << ", " << clear.front().Y << ": "
                      << ClipperLib::Area(clear) << " square units";
    EXPECT_EQ(tiled.narrowParts, whole.narrowParts);
    EXPECT_EQ(tiled.hairlines, whole.hairlines);
    EXPECT_EQ(tiled.narrowPartsAt.size(), static_cast<std::size_t>(tiled.narrowParts));
    for (std::size_t n = 1; n < tiled.strokes.size(); ++n) {
        EXPECT_GE(c.pens[static_cast<std::size_t>(tiled.strokes[n - 1].pen)].xSize,
                  c.pens[static_cast<std::size_t>(tiled.strokes[n].pen)].xSize);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, PaintingByTilesTest,
    ::testing::Values(TileCase{"PourWithHolesOnTheCuts", tiledPour(), {round(5)}},
                      TileCase{"NeckAcrossAColumnEdge", tiledNeck(), {round(5)}},
                      TileCase{"SlotToATileCornerAndSpikeAcrossARow", tiledSlotAndSpike(),
                               {round(5)}},
                      TileCase{"PourWithThePens",
                               Area{rectangle(0, 0, 3000, 1000), hole(1500, 500, 40),
                                    hole(1500, 150, 15), hole(700, 500, 15)},
                               wheelPens()},
                      // A pour whose holes make many tiles: the widest pen's strokes that
                      // cover a tile's edge from beyond it are the tile's too.
                      TileCase{"ManyTilesWithTheWidestPens", [] {
                                   Area area{rectangle(0, 0, 1000, 3000)};
                                   for (int x = 100; x < 1000; x += 200) {
                                       for (int y = 150; y < 3000; y += 300)
                                           area.push_back(hole(x, y, 10));
                                   }
                                   return area;
                               }(),
                               wheelPens()}),
    [](const ::testing::TestParamInfo<TileCase>& info) { return info.param.name; });

// The cores cover the area's box once, and each piece is the area within the margin of
// its core, as the polygon library cuts it from the whole.
TEST(PaintingByTilesTest, TilesCoverTheBoxOnceEachPieceTheAreaNearItsCore) {
    const Area area = tiledPour();
    const double margin = tileMargin({round(5)});
    EXPECT_EQ(margin, 3000);
    const std::vector<PaintTile> tiles = paintTiles(area, margin, kFewVertices);
    ASSERT_EQ(tiles.size(), 32u);
    const ClipperLib::IntRect box = areaBounds(area);
    double covered = 0;
    for (std::size_t n = 0; n < tiles.size(); ++n) {
        const ClipperLib::IntRect& core = tiles[n].core;
        EXPECT_NEAR(static_cast<double>(core.right - core.left), 12500, 1);
        covered += static_cast<double>(core.right - core.left) *
                   static_cast<double>(core.bottom - core.top);
        for (std::size_t m = 0; m < n; ++m) {
            const ClipperLib::IntRect& other = tiles[m].core;
            EXPECT_FALSE(core.left < other.right && other.left < core.right &&
                         core.top < other.bottom && other.top < core.bottom)
                << n << " overlaps " << m;
        }
        const auto grow = static_cast<cInt>(margin);
        const Path reach{{core.left - grow, core.top - grow},
                         {core.right + grow, core.top - grow},
                         {core.right + grow, core.bottom + grow},
                         {core.left - grow, core.bottom + grow}};
        const Area expected = areaIntersection(area, {reach});
        EXPECT_NEAR(areaSize(tiles[n].piece), areaSize(expected), 1);
        EXPECT_NEAR(areaSize(areaDifference(expected, tiles[n].piece)), 0, 1);
    }
    EXPECT_EQ(covered, static_cast<double>(box.right - box.left + 1) *
                           static_cast<double>(box.bottom - box.top + 1));
}

// A small area is painted in one piece, as it was.
TEST(PaintingByTilesTest, AnAreaOfFewPointsIsPaintedWhole) {
    const Area area = tiledPour();
    const Painting painting = paintWithPens(area, {round(5)});
    Painting onePen = paintArea(area, 50);
    onePen = withArcs(std::move(onePen), 50);
    ASSERT_EQ(painting.strokes.size(), onePen.strokes.size());
    for (std::size_t n = 0; n < painting.strokes.size(); ++n)
        EXPECT_EQ(painting.strokes[n].points, onePen.strokes[n].points);
}

}  // namespace
