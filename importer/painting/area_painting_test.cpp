#include "importer/painting/area_painting.h"
#include "tests/support/area_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kPen = 50;        // a 5 mil paint aperture, in tenths of a mil
constexpr double kPenUnits = 500;  // the same in area units
constexpr cInt kMil = 100;

Path rectangle(double x0, double y0, double x1, double y1) {
    return {{std::llround(x0 * kMil), std::llround(y0 * kMil)},
            {std::llround(x1 * kMil), std::llround(y0 * kMil)},
            {std::llround(x1 * kMil), std::llround(y1 * kMil)},
            {std::llround(x0 * kMil), std::llround(y1 * kMil)}};
}

Path reversed(Path path) {
    ClipperLib::ReversePath(path);
    return path;
}

Path circle(double cx, double cy, double radius) {
    Path path;
    for (int i = 0; i < 360; ++i) {
        const double angle = i * std::numbers::pi / 180;
        path.push_back({std::llround((cx + radius * std::cos(angle)) * kMil),
                        std::llround((cy + radius * std::sin(angle)) * kMil)});
    }
    return path;
}

// A bar `width` mil wide from (x0, y0) to (x1, y1), square-ended at both.
Path bar(double x0, double y0, double x1, double y1, double width) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double nx = -(y1 - y0) / length * width / 2;
    const double ny = (x1 - x0) / length * width / 2;
    return {{std::llround((x0 - nx) * kMil), std::llround((y0 - ny) * kMil)},
            {std::llround((x1 - nx) * kMil), std::llround((y1 - ny) * kMil)},
            {std::llround((x1 + nx) * kMil), std::llround((y1 + ny) * kMil)},
            {std::llround((x0 + nx) * kMil), std::llround((y0 + ny) * kMil)}};
}

Area unionOf(const Paths& subject, const Paths& clip, ClipperLib::ClipType type) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    Area result;
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}


bool inside(const Area& area, IntPoint point) {
    int winding = 0;
    for (const Path& path : area) {
        if (ClipperLib::PointInPolygon(point, path) != 0) {
            winding += ClipperLib::Orientation(path) ? 1 : -1;
        }
    }
    return winding > 0;
}

double distanceToSegment(double px, double py, IntPoint a, IntPoint b) {
    const double dx = static_cast<double>(b.X - a.X);
    const double dy = static_cast<double>(b.Y - a.Y);
    const double qx = px - static_cast<double>(a.X);
    const double qy = py - static_cast<double>(a.Y);
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp((qx * dx + qy * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(qx - t * dx, qy - t * dy);
}

// A rasterised film: every sample of a 0.5 mil grid that the pen's circle passes over.
struct Film {
    cInt left = 0;
    cInt bottom = 0;
    int columns = 0;
    int rows = 0;
    std::vector<bool> exposed;
    static constexpr cInt kStep = 50;

    IntPoint sample(int column, int row) const {
        return {left + column * kStep, bottom + row * kStep};
    }
};

Film expose(const Area& area, const Painting& painting) {
    Film film;
    cInt right = 0;
    cInt top = 0;
    bool first = true;
    for (const Path& path : area) {
        for (IntPoint point : path) {
            film.left = first ? point.X : std::min(film.left, point.X);
            film.bottom = first ? point.Y : std::min(film.bottom, point.Y);
            right = first ? point.X : std::max(right, point.X);
            top = first ? point.Y : std::max(top, point.Y);
            first = false;
        }
    }
    // Off the grid of the shapes' corners, so that no sample sits on an edge.
    film.left -= static_cast<cInt>(kPenUnits) + 13;
    film.bottom -= static_cast<cInt>(kPenUnits) + 7;
    film.columns = static_cast<int>((right - film.left) / Film::kStep) + 12;
    film.rows = static_cast<int>((top - film.bottom) / Film::kStep) + 12;
    film.exposed.assign(static_cast<std::size_t>(film.columns * film.rows), false);
    const double radius = kPenUnits / 2 + 0.5;
    for (const PaintStroke& stroke : painting.strokes) {
        for (std::size_t i = 0; i < stroke.points.size(); ++i) {
            const IntPoint a = stroke.points[i];
            const IntPoint b = stroke.points[std::min(i + 1, stroke.points.size() - 1)];
            const auto cell = [&](cInt v, cInt origin) {
                return static_cast<int>((v - origin) / Film::kStep);
            };
            const int c0 = std::max(0, cell(std::min(a.X, b.X) - 260, film.left) - 1);
            const int c1 =
                std::min(film.columns - 1, cell(std::max(a.X, b.X) + 260, film.left) + 1);
            const int r0 = std::max(0, cell(std::min(a.Y, b.Y) - 260, film.bottom) - 1);
            const int r1 = std::min(film.rows - 1, cell(std::max(a.Y, b.Y) + 260, film.bottom) + 1);
            for (int row = r0; row <= r1; ++row) {
                for (int column = c0; column <= c1; ++column) {
                    const IntPoint p = film.sample(column, row);
                    if (distanceToSegment(static_cast<double>(p.X), static_cast<double>(p.Y), a,
                                          b) <= radius) {
                        film.exposed[static_cast<std::size_t>(row * film.columns + column)] = true;
                    }
                }
            }
        }
    }
    return film;
}

struct FilmCheck {
    int missed = 0;   // samples deeper than a tenth of the pen inside, left clear
    int spilled = 0;  // samples beyond the allowed margin outside, exposed
    std::string firstMissed;
    std::string firstSpilled;
};

std::string milText(IntPoint p) {
    return std::to_string(static_cast<double>(p.X) / kMil) + ", " +
           std::to_string(static_cast<double>(p.Y) / kMil);
}

// Where the pen cannot reach into a convex corner of the area: near a vertex where
// its edges meet at an angle a, the circle that touches both edges stays
// r / sin(a / 2) - r from the vertex.
struct Corner {
    IntPoint vertex;
    double reach = 0;
};

std::vector<Corner> convexCorners(const Area& area) {
    std::vector<Corner> corners;
    for (const Path& path : area) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const IntPoint a = path[(i + path.size() - 1) % path.size()];
            const IntPoint v = path[i];
            const IntPoint b = path[(i + 1) % path.size()];
            const double ux = static_cast<double>(v.X - a.X);
            const double uy = static_cast<double>(v.Y - a.Y);
            const double wx = static_cast<double>(b.X - v.X);
            const double wy = static_cast<double>(b.Y - v.Y);
            const double turn = std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
            if (turn < 10 * std::numbers::pi / 180) continue;  // not a corner, or concave
            const double angle = std::numbers::pi - turn;
            const double radius = kPenUnits / 2;
            corners.push_back({v, radius / std::sin(angle / 2) - radius + Film::kStep});
        }
    }
    return corners;
}

bool nearCorner(const std::vector<Corner>& corners, IntPoint p) {
    for (const Corner& corner : corners) {
        if (std::hypot(static_cast<double>(p.X - corner.vertex.X),
                       static_cast<double>(p.Y - corner.vertex.Y)) <= corner.reach) {
            return true;
        }
    }
    return false;
}

// Every sample deeper inside the area than a tenth of the pen is exposed, but for the
// convex corners a round pen cannot reach into; none farther than `spillMargin`
// outside is.
FilmCheck checkFilm(const Area& area, const Painting& painting, double spillMargin) {
    const Film film = expose(area, painting);
    const std::vector<Corner> corners = convexCorners(area);
    const Area mustExpose = widenedBy(area, -0.1 * kPenUnits);
    const Area mayExpose = widenedBy(area, spillMargin);
    FilmCheck check;
    for (int row = 0; row < film.rows; ++row) {
        for (int column = 0; column < film.columns; ++column) {
            const IntPoint p = film.sample(column, row);
            const bool exposed =
                film.exposed[static_cast<std::size_t>(row * film.columns + column)];
            if (!exposed && inside(mustExpose, p) && !nearCorner(corners, p) &&
                check.missed++ == 0) {
                check.firstMissed = milText(p);
            }
            if (exposed && !inside(mayExpose, p) && check.spilled++ == 0) {
                check.firstSpilled = milText(p);
            }
        }
    }
    return check;
}

TEST(AreaPaintingTest, SquareIsOneBoundaryLoopAndOneZigzagOfThreeHatchLines) {
    // 20 x 20 mil: the pen's room is the 15 mil square 2.5 mil in; its middle 10 mil,
    // more than 2.5 mil from that room's edge, takes three lines 3.33 mil apart,
    // clipped 0.83 mil inside the room, joined since the moves between them stay in it.
    const Painting painting = paintArea({rectangle(0, 0, 20, 20)}, kPen);
    ASSERT_EQ(painting.strokes.size(), 2u);
    EXPECT_EQ(painting.strokes[0].points,
              (Path{{250, 250}, {1750, 250}, {1750, 1750}, {250, 1750}, {250, 250}}));
    EXPECT_EQ(
        painting.strokes[1].points,
        (Path{{333, 667}, {1667, 667}, {1667, 1000}, {333, 1000}, {333, 1333}, {1667, 1333}}));
    EXPECT_EQ(painting.narrowParts, 0);
}

TEST(AreaPaintingTest, SquareTooSmallToHatchIsItsBoundaryLoop) {
    // 8 mil: the room is 3 mil across, all of it within the pen's radius of its edge.
    const Painting painting = paintArea({rectangle(10, 10, 18, 18)}, kPen);
    ASSERT_EQ(painting.strokes.size(), 1u);
    EXPECT_EQ(painting.strokes[0].points,
              (Path{{1250, 1250}, {1550, 1250}, {1550, 1550}, {1250, 1550}, {1250, 1250}}));
    EXPECT_EQ(painting.narrowParts, 0);
}

// The pen's points as they should be, each within `tolerance` area units.
void expectNear(const Path& actual, const Path& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(actual[i].X), static_cast<double>(expected[i].X), tolerance)
            << "point " << i;
        EXPECT_NEAR(static_cast<double>(actual[i].Y), static_cast<double>(expected[i].Y), tolerance)
            << "point " << i;
    }
}

TEST(AreaPaintingTest, StripNarrowerThanThePenIsOneCentreLine) {
    // 3 mil wide: the centre line, 1.5 mil in from every edge.
    const Painting painting = paintArea({rectangle(0, 0, 20, 3)}, kPen);
    ASSERT_EQ(painting.strokes.size(), 1u);
    Path points = painting.strokes[0].points;
    if (!points.empty() && points.front().X > points.back().X) ClipperLib::ReversePath(points);
    expectNear(points, {{150, 150}, {1850, 150}}, 10);
    EXPECT_EQ(painting.narrowParts, 1);
}

TEST(AreaPaintingTest, HairlineIsLeftClearAndCounted) {
    // 0.2 mil wide, under a tenth of the 5 mil pen; the 0.5 mil strip beside it is not.
    const Painting hairline = paintArea({rectangle(0, 0, 20, 0.2)}, kPen);
    EXPECT_TRUE(hairline.strokes.empty());
    EXPECT_EQ(hairline.hairlines, 1);
    EXPECT_EQ(hairline.narrowParts, 0);
    const Painting strip = paintArea({rectangle(0, 0, 20, 0.6)}, kPen);
    EXPECT_EQ(strip.strokes.size(), 1u);
    EXPECT_EQ(strip.hairlines, 0);
    EXPECT_EQ(strip.narrowParts, 1);
}

TEST(AreaPaintingTest, RingNarrowerThanThePenIsOneLoopAlongItsMiddle) {
    const Painting painting = paintArea({circle(0, 0, 21.5), reversed(circle(0, 0, 18.5))}, kPen);
    ASSERT_EQ(painting.strokes.size(), 1u);
    const Path& loop = painting.strokes[0].points;
    ASSERT_GT(loop.size(), 100u);
    EXPECT_EQ(loop.front(), loop.back());
    for (IntPoint point : loop) {
        EXPECT_NEAR(std::hypot(static_cast<double>(point.X), static_cast<double>(point.Y)), 2000,
                    10);
    }
    EXPECT_EQ(painting.narrowParts, 1);
}

TEST(AreaPaintingTest, NothingToPaintInAnEmptyArea) {
    const Painting painting = paintArea({}, kPen);
    EXPECT_TRUE(painting.strokes.empty());
    EXPECT_EQ(painting.narrowParts, 0);
}

TEST(AreaPaintingTest, OutOfRangeIsAPlainError) {
    EXPECT_THROW(paintArea({rectangle(0, 0, 20, 20)}, 0), std::invalid_argument);
    const cInt far = 4'000'000'000'000'000'000;
    EXPECT_THROW(paintArea({{{0, 0}, {far, 0}, {far, far}, {0, far}}}, kPen), std::runtime_error);
    EXPECT_THROW(paintArea({rectangle(0, 0, 20, 20)}, 1e300), std::runtime_error);
}

struct CoverageCase {
    const char* name;
    Area area;
    long narrowParts;
};

void PrintTo(const CoverageCase& c, std::ostream* out) {
    *out << c.name;
}

Area thermal() {
    // A ring 40 mil across, 26 inside, cut by a cross 8 mil wide: four spokes whose
    // outer corners are sharper than a right angle.
    return unionOf({circle(0, 0, 20), reversed(circle(0, 0, 13))},
                   {rectangle(-4, -25, 4, 25), rectangle(-25, -4, 25, 4)},
                   ClipperLib::ctDifference);
}

Area star() {
    // 23 spikes out to 60 mil and back to 18, seven times round the centre, as one
    // contour that crosses itself, and what it covers as the plotter sees it.
    Path contour;
    constexpr int kPoints = 46;
    for (int k = 0; k < kPoints; ++k) {
        const double angle = 2 * std::numbers::pi * 7 * k / kPoints;
        const double radius = k % 2 == 0 ? 60 : 18;
        contour.push_back({static_cast<cInt>(std::llround(radius * std::cos(angle) * kMil)),
                           static_cast<cInt>(std::llround(radius * std::sin(angle) * kMil))});
    }
    return unionOf({contour}, {}, ClipperLib::ctUnion);
}

const std::vector<CoverageCase>& coverageCases() {
    static const std::vector<CoverageCase> cases{
        {"square with a square hole",
         {rectangle(0, 0, 60, 60), reversed(rectangle(20, 20, 40, 40))},
         0},
        {"ring", {circle(0, 0, 30), reversed(circle(0, 0, 15))}, 0},
        // Hatch lines are not joined round its inner corner, where the pen would leave
        // its room.
        {"L", {{{0, 0}, {6000, 0}, {6000, 2000}, {2000, 2000}, {2000, 6000}, {0, 6000}}}, 0},
        {"diagonal bar", {bar(0, 0, 70, 40, 14)}, 0},
        {"two pads apart", {rectangle(0, 0, 12, 30), rectangle(50, 10, 80, 22)}, 0},
        // Each spoke's two outer corners leave more than a fifth of the pen unexposed.
        {"thermal", thermal(), 0},
        {"thin diagonal bar", {bar(0, 0, 40, 25, 3)}, 1},
        {"two pads and a thin neck",
         unionOf({rectangle(0, 0, 20, 20), rectangle(40, 0, 60, 20)}, {rectangle(19, 8, 41, 11)},
                 ClipperLib::ctUnion),
         1},
        // A 30 degree point on a pad with square corners.
        // Two bars that overlap at a corner by less than the pen: the neck between them.
        {"bars joined at a corner",
         unionOf({rectangle(16, 45, 22.2, 70)}, {rectangle(21, 25, 27.4, 46.3)},
                 ClipperLib::ctUnion),
         1},
        {"spike", {{{0, 0}, {2000, 0}, {5000, 800}, {2000, 1600}, {0, 1600}}}, 1},
        // Spikes that go seven times round in one self-crossing contour: by each point
        // pass the long edges of its neighbours, whose ends lie far off. One narrow part
        // at each point.
        {"self-crossing star", star(), 23},
        // Round clearances of a pour, far from all else: the pen reaches all round them.
        {"pad with round clearances",
         {rectangle(0, 0, 80, 60), reversed(circle(20, 20, 5)), reversed(circle(60, 20, 5)),
          reversed(circle(40, 42, 8))},
         0},
        // A clearance 3.5 mil from the pad's edge, and two 4 mil apart: necks the pen
        // cannot go through, between round holes and what lies near them.
        {"round clearances near an edge and each other",
         {rectangle(0, 0, 80, 40), reversed(circle(20, 11.5, 8)), reversed(circle(50, 20, 6)),
          reversed(circle(64, 20, 4))},
         2},
        // A small hole 1.9 mil off a clearance's diagonal, inside the box the clearance's
        // inset would have alone: the neck between them is narrower than the pen.
        {"small hole by a round clearance",
         {rectangle(0, 0, 60, 40), reversed(circle(30, 20, 8)),
          reversed(rectangle(37, 27, 38, 28))},
         1},
    };
    return cases;
}

class AreaPaintingCoverageTest : public testing::TestWithParam<CoverageCase> {};

TEST_P(AreaPaintingCoverageTest, ExposesTheAreaAndNothingOutsideIt) {
    const CoverageCase& c = GetParam();
    const Painting painting = paintArea(c.area, kPen);
    EXPECT_EQ(painting.narrowParts, c.narrowParts);
    // A part exposed along its centre line may spill up to the pen's radius; anything
    // else no more than the rounding of the pen's round corners.
    const double margin = c.narrowParts > 0 ? kPenUnits / 2 + 2 : 2;
    const FilmCheck check = checkFilm(c.area, painting, margin);
    EXPECT_EQ(check.missed, 0) << "first left clear at " << check.firstMissed;
    EXPECT_EQ(check.spilled, 0) << "first spilled at " << check.firstSpilled;
}

INSTANTIATE_TEST_SUITE_P(Shapes, AreaPaintingCoverageTest, testing::ValuesIn(coverageCases()),
                         [](const testing::TestParamInfo<CoverageCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

}  // namespace
