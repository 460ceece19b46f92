#include <cstdlib>
#include "importer/painting/pen_painting.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "importer/painting/arc_fitting.h"
#include "importer/painting/area_operations.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kLadderRatio = 3;     // a pen tried is at least this much wider than the next
constexpr double kHatchSpacing = 0.8;  // of the width, as the one-pen painting hatches
// Area units: what the wider pens leave thinner than this is the rounding of their
// footprints' edges, not film to expose.
constexpr double kSliver = 2;
// Area units: the largest arc radius the painting writes, two inches; the flat file holds
// an arc's centre up to about ten inches from where it starts.
constexpr double kLargestBendRadius = 200000;

double arcTolerance(double radius) { return std::max(0.25, radius / 500); }

// The same offset the one-pen painting makes of a pen of `radius`, so that an inset
// here is the one its loops run along.
Paths offsetArea(const Paths& paths, double delta, double radius,
                 ClipperLib::JoinType join = ClipperLib::jtRound) {
    Paths result;
    if (paths.empty()) return result;
    ClipperLib::ClipperOffset offset(2, arcTolerance(radius));
    offset.AddPaths(paths, join, ClipperLib::etClosedPolygon);
    offset.Execute(result, delta);
    return result;
}

double perimeter(const Area& area) {
    double length = 0;
    for (const Path& path : area) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const ClipperLib::IntPoint a = path[i];
            const ClipperLib::IntPoint b = path[(i + 1) % path.size()];
            length += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
        }
    }
    return length;
}

// What lies within `distance` of `area`, and a little more, with few points, so that
// the pen that paints up to its edge does not follow a fine polygon of arcs there:
// widened with round corners made to a coarse tolerance, and by that tolerance more, so
// that their chords keep outside the round widening.
Paths near(const Area& area, double distance) {
    const double tolerance = distance / 8;
    Paths result;
    ClipperLib::ClipperOffset offset(2, tolerance);
    offset.AddPaths(area, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offset.Execute(result, distance + tolerance);
    return result;
}

double pathLength(const Path& path) {
    double length = 0;
    for (std::size_t n = 1; n < path.size(); ++n) {
        length += std::hypot(static_cast<double>(path[n].X - path[n - 1].X),
                             static_cast<double>(path[n].Y - path[n - 1].Y));
    }
    return length;
}

// Of a loop this much or more kept is kept whole.
constexpr double kWholeLoopShare = 0.5;

// The parts of `painting`'s strokes that lie within `zone`, each a stroke of its own; a
// flash is kept where it lies in it, and a closed loop (a loop round a hole) whole where
// half of it does or more: cut, its pieces would cost the plotter a move each to reach, where
// the whole loop is a circle or two arcs, and its centre keeps inside the area all
// the way round.
Painting keptWithin(Painting painting, const Paths& zone) {
    Painting kept;
    kept.narrowParts = painting.narrowParts;
    kept.hairlines = painting.hairlines;
    ClipperLib::Clipper clipper;
    bool any = false;
    // The loops by their points, to find the loop a piece was cut from.
    struct PointHash {
        std::size_t operator()(ClipperLib::IntPoint p) const {
            return static_cast<std::size_t>(static_cast<std::uint64_t>(p.X) * 0x9e3779b97f4a7c15ULL ^
                                            static_cast<std::uint64_t>(p.Y));
        }
    };
    std::unordered_map<ClipperLib::IntPoint, std::size_t, PointHash> loopAt;
    std::vector<double> keptLength(painting.strokes.size(), 0);
    std::vector<Paths> loopPieces(painting.strokes.size());
    for (std::size_t n = 0; n < painting.strokes.size(); ++n) {
        PaintStroke& stroke = painting.strokes[n];
        if (stroke.points.size() == 1) {
            for (const Path& contour : zone) {
                if (ClipperLib::PointInPolygon(stroke.points.front(), contour) != 0) {
                    kept.strokes.push_back(std::move(stroke));
                    break;
                }
            }
            continue;
        }
        if (stroke.points.size() < 2) continue;
        const bool loop = stroke.points.size() > 3 && stroke.points.front() == stroke.points.back();
        if (loop) {
            for (const ClipperLib::IntPoint p : stroke.points)
                loopAt.emplace(p, n);
        }
        clipper.AddPath(stroke.points, ClipperLib::ptSubject, false);
        any = true;
    }
    if (!any) return kept;
    clipper.AddPaths(zone, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    Paths pieces;
    ClipperLib::OpenPathsFromPolyTree(tree, pieces);
    for (Path& piece : pieces) {
        if (piece.size() < 2) continue;
        // A piece of a loop holds a point of it, unless it is a single chord's middle.
        std::size_t from = painting.strokes.size();
        for (const ClipperLib::IntPoint p : piece) {
            const auto found = loopAt.find(p);
            if (found != loopAt.end() && painting.strokes[found->second].points.front() ==
                                             painting.strokes[found->second].points.back()) {
                from = found->second;
                break;
            }
        }
        if (from < painting.strokes.size()) {
            keptLength[from] += pathLength(piece);
            loopPieces[from].push_back(std::move(piece));
            continue;
        }
        kept.strokes.push_back(PaintStroke{std::move(piece), 0, {}});
    }
    for (std::size_t n = 0; n < painting.strokes.size(); ++n) {
        if (loopPieces[n].empty()) continue;
        if (keptLength[n] >= kWholeLoopShare * pathLength(painting.strokes[n].points)) {
            kept.strokes.push_back(std::move(painting.strokes[n]));
            continue;
        }
        for (Path& piece : loopPieces[n])
            kept.strokes.push_back(PaintStroke{std::move(piece), 0, {}});
    }
    return kept;
}

double outerContours(const Area& area) {
    double count = 0;
    for (const Path& contour : area)
        count += ClipperLib::Orientation(contour) ? 1 : 0;
    return count;
}

// The moves of the loops along `insets` of a pen of `radius`, as arcs where they follow
// a circle.
double loopMoves(const Paths& insets, double radius) {
    double count = 0;
    for (const Path& contour : insets) {
        PaintStroke loop{contour, 0, {}};
        if (!contour.empty()) loop.points.push_back(contour.front());
        fitArcs(loop, arcTolerance(radius) + 1, kLeastPlottedArcRadius);
        count += static_cast<double>(loop.points.size());
    }
    return count;
}

long moves(const Painting& painting) {
    long count = 0;
    for (const PaintStroke& stroke : painting.strokes)
        count += stroke.points.size() > 1 ? static_cast<long>(stroke.points.size() - 1) : 1;
    return count;
}

void append(Painting& into, Painting&& painting, int pen) {
    for (PaintStroke& stroke : painting.strokes) {
        stroke.pen = pen;
        into.strokes.push_back(std::move(stroke));
    }
    into.narrowParts += painting.narrowParts;
    into.hairlines += painting.hairlines;
    into.narrowPartsAt.insert(into.narrowPartsAt.end(), painting.narrowPartsAt.begin(),
                              painting.narrowPartsAt.end());
    into.hairlinesAt.insert(into.hairlinesAt.end(), painting.hairlinesAt.begin(),
                            painting.hairlinesAt.end());
}

// Whether every arc of `arcs` keeps within the box of the chords it stands for, `slack`
// wider, and is one the flat file can say (its centre a few inches from its ends at
// most): an arc fitted to a run of chords that hardly turn can come out of a circle far
// larger than the film, and a full circle of it would expose a ring across the plot.
bool keepsToItsChords(const PaintStroke& arcs, const PaintStroke& chords, double slack) {
    if (arcs.bends.empty()) return true;
    ClipperLib::IntRect box = areaBounds({chords.points});
    const double left = static_cast<double>(box.left) - slack;
    const double right = static_cast<double>(box.right) + slack;
    const double bottom = static_cast<double>(box.top) - slack;
    const double top = static_cast<double>(box.bottom) + slack;
    const auto inside = [&](double x, double y) {
        return x >= left && x <= right && y >= bottom && y <= top;
    };
    for (const PaintBend& bend : arcs.bends) {
        if (bend.index == 0 || bend.index >= arcs.points.size()) return false;
        const ClipperLib::IntPoint from = arcs.points[bend.index - 1];
        const ClipperLib::IntPoint to = arcs.points[bend.index];
        const double cx = static_cast<double>(bend.centre.X);
        const double cy = static_cast<double>(bend.centre.Y);
        const double fx = static_cast<double>(from.X) - cx;
        const double fy = static_cast<double>(from.Y) - cy;
        const double arcRadius = std::hypot(fx, fy);
        if (arcRadius > kLargestBendRadius) return false;
        const double start = std::atan2(fy, fx);
        double sweep = from == to ? 2 * std::numbers::pi
                                  : std::atan2(static_cast<double>(to.Y) - cy,
                                               static_cast<double>(to.X) - cx) -
                                        start;
        if (bend.clockwise) sweep = -sweep;
        while (sweep <= 0)
            sweep += 2 * std::numbers::pi;
        // The arc's extremes: where it crosses the axes through its centre.
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double axis = quarter * std::numbers::pi / 2;
            double along = bend.clockwise ? start - axis : axis - start;
            while (along < 0)
                along += 2 * std::numbers::pi;
            while (along >= 2 * std::numbers::pi)
                along -= 2 * std::numbers::pi;
            if (along <= sweep &&
                !inside(cx + arcRadius * std::cos(axis), cy + arcRadius * std::sin(axis)))
                return false;
        }
    }
    return true;
}

}  // namespace

Painting withArcs(Painting painting, double paintWidth) {
    const double radius = paintWidth * kAreaUnitsPerTenthMil / 2;
    for (PaintStroke& stroke : painting.strokes) {
        PaintStroke arcs = stroke;
        fitArcs(arcs, arcTolerance(radius) + 1, kLeastPlottedArcRadius);
        if (keepsToItsChords(arcs, stroke, arcTolerance(radius) + 3)) stroke = std::move(arcs);
    }
    return painting;
}

std::vector<int> pensToTry(const PaintPens& pens) {
    std::vector<int> wider;
    if (pens.empty()) return wider;
    for (std::size_t k = 1; k < pens.size(); ++k) {
        if (pens[k].shape == PenShape::kRound && pens[k].xSize > pens[0].xSize)
            wider.push_back(static_cast<int>(k));
    }
    // From the widest down, each at most a third of the one above: the widest pen's
    // straight runs clear most of a pour, and a pen just below it would only follow the
    // same edges again in arcs.
    std::sort(wider.begin(), wider.end(), [&](int a, int b) {
        return pens[static_cast<std::size_t>(a)].xSize > pens[static_cast<std::size_t>(b)].xSize;
    });
    std::vector<int> ladder;
    double last = 0;
    for (const int k : wider) {
        const double width = pens[static_cast<std::size_t>(k)].xSize;
        if (!ladder.empty() && kLadderRatio * width > last) continue;
        ladder.push_back(k);
        last = width;
    }
    return ladder;
}

namespace {

// A hole of the area that is round: its centre, and the radius of its farthest point.
struct RoundHole {
    std::size_t contour = 0;
    ClipperLib::IntPoint centre{};
    double radius = 0;
};

// Area units: how far a hole's points may lie inside its farthest point's circle, and
// still be taken as round: the film left clear between a ring round it and its edge is
// then thinner than the slivers the wider pens' chords leave.
constexpr double kRoundHoleSlack = 25;
// Area units.
constexpr cInt kMil = 100;
constexpr cInt kHalfMil = 50;

std::vector<RoundHole> roundHoles(const Area& area) {
    std::vector<RoundHole> holes;
    for (std::size_t n = 0; n < area.size(); ++n) {
        const Path& contour = area[n];
        if (contour.size() < 8 || ClipperLib::Orientation(contour)) continue;
        double sx = 0;
        double sy = 0;
        for (const ClipperLib::IntPoint p : contour) {
            sx += static_cast<double>(p.X);
            sy += static_cast<double>(p.Y);
        }
        const double cx = std::round(sx / static_cast<double>(contour.size()));
        const double cy = std::round(sy / static_cast<double>(contour.size()));
        double farthest = 0;
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < contour.size(); ++k) {
            const ClipperLib::IntPoint a = contour[k];
            const ClipperLib::IntPoint b = contour[(k + 1) % contour.size()];
            const double ax = static_cast<double>(a.X) - cx;
            const double ay = static_cast<double>(a.Y) - cy;
            farthest = std::max(farthest, std::hypot(ax, ay));
            // The chord's nearest point to the centre.
            const double dx = static_cast<double>(b.X - a.X);
            const double dy = static_cast<double>(b.Y - a.Y);
            const double length2 = dx * dx + dy * dy;
            const double t =
                length2 > 0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, std::hypot(ax + t * dx, ay + t * dy));
        }
        if (farthest - nearest > kRoundHoleSlack || farthest < 100) continue;
        holes.push_back({n, {static_cast<cInt>(cx), static_cast<cInt>(cy)}, farthest});
    }
    return holes;
}

// The edges of an area by the cells of a grid that their boxes cross, so that the
// nearest edge to a point is found among the few near it.
class EdgeGrid {
  public:
    EdgeGrid(const Area& area, double cell) : area_(area), cell_(std::max(cell, 1.0)) {
        for (std::size_t n = 0; n < area.size(); ++n) {
            for (std::size_t k = 0; k < area[n].size(); ++k) {
                const ClipperLib::IntPoint a = area[n][k];
                const ClipperLib::IntPoint b = area[n][(k + 1) % area[n].size()];
                const long x0 = cellOf(static_cast<double>(std::min(a.X, b.X)));
                const long x1 = cellOf(static_cast<double>(std::max(a.X, b.X)));
                const long y0 = cellOf(static_cast<double>(std::min(a.Y, b.Y)));
                const long y1 = cellOf(static_cast<double>(std::max(a.Y, b.Y)));
                for (long x = x0; x <= x1; ++x) {
                    for (long y = y0; y <= y1; ++y)
                        cells_[key(x, y)].push_back({n, k});
                }
            }
        }
    }

    // The distance from `p` to the nearest edge not of contour `skip`, looked for as far
    // as `reach`: `reach` when none is nearer.
    double nearestEdge(ClipperLib::IntPoint p, std::size_t skip, double reach) const {
        const double px = static_cast<double>(p.X);
        const double py = static_cast<double>(p.Y);
        double best = reach;
        for (long x = cellOf(px - reach); x <= cellOf(px + reach); ++x) {
            for (long y = cellOf(py - reach); y <= cellOf(py + reach); ++y) {
                const auto found = cells_.find(key(x, y));
                if (found == cells_.end()) continue;
                for (const auto& [n, k] : found->second) {
                    if (n == skip) continue;
                    const ClipperLib::IntPoint a = area_[n][k];
                    const ClipperLib::IntPoint b = area_[n][(k + 1) % area_[n].size()];
                    const double ax = static_cast<double>(a.X) - px;
                    const double ay = static_cast<double>(a.Y) - py;
                    const double dx = static_cast<double>(b.X - a.X);
                    const double dy = static_cast<double>(b.Y - a.Y);
                    const double length2 = dx * dx + dy * dy;
                    const double t =
                        length2 > 0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0) : 0.0;
                    best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
                }
            }
        }
        return best;
    }

  private:
    long cellOf(double v) const { return static_cast<long>(std::floor(v / cell_)); }
    static std::uint64_t key(long x, long y) {
        return static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ULL ^
               static_cast<std::uint64_t>(y);
    }
    const Area& area_;
    double cell_;
    std::unordered_map<std::uint64_t, std::vector<std::pair<std::size_t, std::size_t>>> cells_;
};

// A polygon inside the circle about `centre` of `radius`.
Path discInside(ClipperLib::IntPoint centre, double radius) {
    constexpr int kSides = 64;
    Path disc;
    for (int n = 0; n < kSides; ++n) {
        const double a = 2 * std::numbers::pi * n / kSides;
        disc.push_back({centre.X + static_cast<cInt>(std::floor(radius * std::cos(a))),
                        centre.Y + static_cast<cInt>(std::floor(radius * std::sin(a)))});
    }
    return disc;
}

// A full circle of the widest round pen whose ring fits round each round hole of
// `area`: one arc that gives the hole its edge and clears a band round it, where the
// pens' loops would follow the hole in pieces between its neighbours. `exposed` gets
// the discs the rings and their holes make.
Painting ringsRoundHoles(const Area& area, const PaintPens& pens, const std::vector<int>& tried,
                         Area& exposed) {
    Painting rings;
    const std::vector<RoundHole> holes = roundHoles(area);
    if (holes.empty()) return rings;
    double widest = 0;
    for (const PaintPen& pen : pens) {
        if (pen.shape == PenShape::kRound) widest = std::max(widest, pen.xSize);
    }
    const double widestUnits = widest * kAreaUnitsPerTenthMil;
    double largest = 0;
    for (const RoundHole& hole : holes)
        largest = std::max(largest, hole.radius);
    const EdgeGrid grid(area, largest + widestUnits);
    for (const RoundHole& hole : holes) {
        const double reach = hole.radius + widestUnits + 1;
        const double room = grid.nearestEdge(hole.centre, hole.contour, reach) - hole.radius;
        int best = -1;
        for (std::size_t k = 0; k < pens.size(); ++k) {
            const double width = pens[k].xSize * kAreaUnitsPerTenthMil;
            if (pens[k].shape != PenShape::kRound || width > room) continue;
            if (best < 0 ||
                width > pens[static_cast<std::size_t>(best)].xSize * kAreaUnitsPerTenthMil)
                best = static_cast<int>(k);
        }
        // The paint width, or a pen of the ladder, loops round the hole anyway.
        if (best <= 0 || std::find(tried.begin(), tried.end(), best) != tried.end()) continue;
        const double width = pens[static_cast<std::size_t>(best)].xSize * kAreaUnitsPerTenthMil;
        // kpx plots an arc about a whole mil, from a whole mil: the ring goes round the
        // whole mil nearest the hole's centre, wide enough to keep off the hole all
        // round, from a whole mil on its circle or just outside it.
        const ClipperLib::IntPoint centre{
            (hole.centre.X + kHalfMil) / kMil * kMil - (hole.centre.X + kHalfMil < 0 ? kMil : 0),
            (hole.centre.Y + kHalfMil) / kMil * kMil - (hole.centre.Y + kHalfMil < 0 ? kMil : 0)};
        const double off = std::hypot(static_cast<double>(centre.X - hole.centre.X),
                                      static_cast<double>(centre.Y - hole.centre.Y));
        const double along = hole.radius + off + width / 2;
        if (along + width / 2 + off > room + hole.radius) continue;
        ClipperLib::IntPoint start{};
        double startRadius = std::numeric_limits<double>::infinity();
        const double mils = along / kMil;
        for (cInt y = 0; y <= static_cast<cInt>(std::ceil(mils)); ++y) {
            const double x =
                std::ceil(std::sqrt(std::max(0.0, mils * mils - static_cast<double>(y * y))));
            const double r = std::hypot(x, static_cast<double>(y)) * kMil;
            if (r >= along && r < startRadius) {
                startRadius = r;
                start = {centre.X + static_cast<cInt>(x) * kMil, centre.Y + y * kMil};
            }
        }
        if (startRadius + width / 2 + off > room + hole.radius) continue;
        rings.strokes.push_back(PaintStroke{{start, start}, best, {PaintBend{1, centre, false}}});
        exposed.push_back(discInside(hole.centre, hole.radius + width));
    }
    return rings;
}

// Paints `area` in one piece, whatever its size.
Painting paintWhole(const Area& area, const PaintPens& pens) {
    const double paintWidth = pens[0].xSize;
    Painting painting;
    Area unexposed = area;
    bool widerPainted = false;
    const std::vector<int> tried = pensToTry(pens);
    if (!tried.empty()) {
        Area discs;
        Painting rings = ringsRoundHoles(area, pens, tried, discs);
        if (!rings.strokes.empty()) {
            const double sliver = kSliver + 5;
            Area left = areaDifference(area, unitedArea(discs));
            unexposed = unitedArea(offsetArea(offsetArea(left, -sliver, sliver), sliver, sliver));
            for (PaintStroke& stroke : rings.strokes)
                painting.strokes.push_back(std::move(stroke));
            widerPainted = true;
        }
    }
    // What a move of the paint width exposes of `part`, about: a hatch line across it,
    // as long as a chord of it is on the whole (its size over its edges' length, times pi).
    const auto perMoveOf = [paintWidth](const Area& part) {
        const double edgeLength = perimeter(part);
        return edgeLength > 0 ? kHatchSpacing * paintWidth * kAreaUnitsPerTenthMil *
                                    std::numbers::pi * areaSize(part) / edgeLength
                              : 0;
    };
    double perMove = perMoveOf(area);
    for (const int k : tried) {
        // What is left after a wider pen is edges and necks, far narrower than the area:
        // a move of the paint width exposes what a chord of that exposes.
        if (widerPainted) perMove = perMoveOf(unexposed);
        const double width = pens[static_cast<std::size_t>(k)].xSize;
        const double radius = width * kAreaUnitsPerTenthMil / 2;
        // A pen goes at least once round each piece of what is left that it reaches: when
        // all that is left would not pay for a move per piece, no pen below pays.
        if (widerPainted && areaSize(unexposed) < perMove * outerContours(unexposed)) break;
        const Paths inset = offsetArea(area, -radius, radius);
        if (inset.empty()) continue;
        // Its loops alone go along every point of its insets: when they cost more than
        // all that is left to expose, it is not painted at all. Before any wider pen
        // painted, the area's inset is the one it would loop along, and a large board
        // is not widened, clipped and painted again for nothing.
        if (!widerPainted && loopMoves(inset, radius) * perMove > areaSize(unexposed))
            continue;
        // Clipped to the area: widened again, the inset's rounding can stand out of the
        // area's inner corners by a unit or two.
        Area reached = areaIntersection(offsetArea(inset, radius, radius), area);
        // After a wider pen, only what is near what it left: the pen's discs that expose
        // any of that lie within twice its radius of it, so they lie in `reached` with
        // their whole disc, and their centres within its radius, where the strokes are
        // kept. The loops along the cut through the margin lie farther out and go.
        if (widerPainted) reached = areaIntersection(reached, near(unexposed, 3 * radius));
        if (reached.empty()) continue;
        Painting wide = paintArea(reached, width, PaintParts::kReached);
        if (widerPainted) wide = keptWithin(std::move(wide), near(unexposed, radius));
        wide = withArcs(std::move(wide), width);
        if (wide.strokes.empty()) continue;
        // What its loops and hatch lines expose: what it reaches of `reached`.
        const Paths exposed = offsetArea(offsetArea(reached, -radius, radius), radius, radius);
        Area left = areaDifference(unexposed, exposed);
        // Less the slivers the pen's chords leave along round edges (its arc tolerance):
        // they are thinner than the flat file's step, and painting them would take a
        // loop of the paint width along every such edge.
        const double sliver = arcTolerance(radius) + kSliver;
        left = unitedArea(offsetArea(offsetArea(left, -sliver, sliver), sliver, sliver));
        const double gained = areaSize(unexposed) - areaSize(left);
        if (!widerPainted && gained < static_cast<double>(moves(wide)) * perMove) continue;
        append(painting, std::move(wide), k);
        unexposed = std::move(left);
        widerPainted = true;
    }
    const double paintRadius = paintWidth * kAreaUnitsPerTenthMil / 2;
    if (!widerPainted) {
        append(painting, withArcs(paintArea(area, paintWidth), paintWidth), 0);
        return painting;
    }
    // The edges that the wider pens left; then what the paint width cannot reach of the
    // whole area, as the one-pen painting finds it, for a narrow part is narrow in the
    // area, not in what the wider pens left of it.
    if (!unexposed.empty()) {
        const Area edges = areaIntersection(area, near(unexposed, 2 * paintRadius));
        if (!edges.empty()) {
            append(painting,
                   withArcs(paintArea(edges, paintWidth, PaintParts::kReached), paintWidth), 0);
        }
    }
    append(painting, withArcs(paintArea(area, paintWidth, PaintParts::kNarrow), paintWidth), 0);
    // The rings' pens among the ladder's: widest pen first.
    std::stable_sort(painting.strokes.begin(), painting.strokes.end(),
                     [&](const PaintStroke& a, const PaintStroke& b) {
                         return pens[static_cast<std::size_t>(a.pen)].xSize >
                                pens[static_cast<std::size_t>(b.pen)].xSize;
                     });
    // A small area's corners and necks can cost the paint width more after the wider
    // pens than the whole area would have: then it paints it alone.
    Painting alone = withArcs(paintArea(area, paintWidth), paintWidth);
    if (moves(alone) <= moves(painting)) {
        for (PaintStroke& stroke : alone.strokes)
            stroke.pen = 0;
        return alone;
    }
    return painting;
}

std::size_t vertexCount(const Area& area) {
    std::size_t count = 0;
    for (const Path& path : area)
        count += path.size();
    return count;
}

ClipperLib::IntRect widenedBox(ClipperLib::IntRect box, cInt by) {
    return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}

Path boxContour(ClipperLib::IntRect box) {
    return {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
            {box.left, box.bottom}};
}

// What of `area` lies within `box`. Only the contours that cross the box's edge go
// through the polygon library, a pour's outline and the few clearances on the cut, not
// the thousands of clearances wholly on one side: a contour wholly outside is dropped,
// and one wholly inside is kept as it is. That is the same area, for the contours of an
// area do not cross: one wholly inside lies in the same contours that enclose it as
// before, and those that enclose a contour that crosses the edge cross it too (their
// boxes hold its box, which is neither inside the box nor apart from it).
Area withinBox(const Area& area, ClipperLib::IntRect box) {
    Area inside;
    Area crossing;
    for (const Path& path : area) {
        const ClipperLib::IntRect bounds = areaBounds({path});
        if (bounds.right < box.left || bounds.left > box.right || bounds.bottom < box.top ||
            bounds.top > box.bottom)
            continue;
        const bool within = bounds.left > box.left && bounds.right < box.right &&
                            bounds.top > box.top && bounds.bottom < box.bottom;
        (within ? inside : crossing).push_back(path);
    }
    if (crossing.empty()) return inside;
    Area result = areaIntersection(crossing, {boxContour(box)});
    result.insert(result.end(), std::make_move_iterator(inside.begin()),
                  std::make_move_iterator(inside.end()));
    return result;
}

// Halves `core` of `piece` until each holds few enough vertices or is too small beside
// its margin to pay, each half's piece the area less all farther than `margin` from it.
// The cuts run up the film, into columns, while the columns are wide enough: the
// library's sweep runs up the film too, and its work at each step is the edges across
// the piece there, which a narrow column keeps few; and the hatch lines of a tall column
// run up it, along the cuts, not across them. Only a column that holds too many
// vertices at its narrowest is cut across.
void cutIntoTiles(Area piece, ClipperLib::IntRect core, cInt margin, std::size_t mostVertices,
                  std::vector<PaintTile>& tiles) {
    const cInt width = core.right - core.left;
    const cInt height = core.bottom - core.top;
    const bool across = width < 8 * margin;
    if (vertexCount(piece) <= mostVertices || (across && height < 8 * margin)) {
        tiles.push_back({core, std::move(piece)});
        return;
    }
    ClipperLib::IntRect first = core;
    ClipperLib::IntRect second = core;
    if (!across) {
        first.right = second.left = core.left + width / 2;
    } else {
        first.bottom = second.top = core.top + height / 2;
    }
    for (const ClipperLib::IntRect& half : {first, second}) {
        Area part = withinBox(piece, widenedBox(half, margin));
        if (!part.empty()) cutIntoTiles(std::move(part), half, margin, mostVertices, tiles);
    }
}

bool inCore(ClipperLib::IntPoint point, ClipperLib::IntRect core) {
    return point.X >= core.left && point.X < core.right && point.Y >= core.top &&
           point.Y < core.bottom;
}

// Whether the straight move from `a` to `b` meets `box` (edges included).
bool meetsBox(ClipperLib::IntPoint a, ClipperLib::IntPoint b, ClipperLib::IntRect box) {
    double t0 = 0;
    double t1 = 1;
    const double dx = static_cast<double>(b.X - a.X);
    const double dy = static_cast<double>(b.Y - a.Y);
    const auto within = [&](double towards, double room) {
        if (towards == 0) return room >= 0;
        const double t = room / towards;
        if (towards < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        return t0 <= t1;
    };
    return within(-dx, static_cast<double>(a.X - box.left)) &&
           within(dx, static_cast<double>(box.right - a.X)) &&
           within(-dy, static_cast<double>(a.Y - box.top)) &&
           within(dy, static_cast<double>(box.bottom - a.Y));
}

bool boxesMeet(ClipperLib::IntRect a, ClipperLib::IntRect b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The runs of `stroke`'s moves that come within `box`, each a stroke of its own; an
// arc is kept whole where its circle's box meets `box`.
void keepWithin(const PaintStroke& stroke, ClipperLib::IntRect box,
                std::vector<PaintStroke>& kept) {
    const Path& points = stroke.points;
    if (points.size() == 1) {
        if (meetsBox(points[0], points[0], box)) kept.push_back(stroke);
        return;
    }
    std::vector<bool> keep(points.size(), false);
    std::size_t bend = 0;
    bool all = true;
    for (std::size_t n = 1; n < points.size(); ++n) {
        if (bend < stroke.bends.size() && stroke.bends[bend].index == n) {
            const ClipperLib::IntPoint centre = stroke.bends[bend++].centre;
            const auto radius = static_cast<cInt>(std::ceil(
                std::hypot(static_cast<double>(points[n - 1].X - centre.X),
                           static_cast<double>(points[n - 1].Y - centre.Y))));
            keep[n] = boxesMeet(widenedBox({centre.X, centre.Y, centre.X, centre.Y}, radius + 1),
                                box);
        } else {
            keep[n] = meetsBox(points[n - 1], points[n], box);
        }
        all = all && keep[n];
    }
    if (all) {
        kept.push_back(stroke);
        return;
    }
    for (std::size_t n = 1; n < points.size();) {
        if (!keep[n]) {
            ++n;
            continue;
        }
        const std::size_t from = n - 1;
        std::size_t to = n;
        while (to + 1 < points.size() && keep[to + 1])
            ++to;
        PaintStroke run{Path(points.begin() + static_cast<std::ptrdiff_t>(from),
                             points.begin() + static_cast<std::ptrdiff_t>(to + 1)),
                        stroke.pen,
                        {}};
        for (const PaintBend& b : stroke.bends) {
            if (b.index > from && b.index <= to)
                run.bends.push_back({b.index - from, b.centre, b.clockwise});
        }
        kept.push_back(std::move(run));
        n = to + 1;
    }
}

}  // namespace

std::vector<PaintTile> paintTiles(const Area& area, double margin, std::size_t mostVertices) {
    std::vector<PaintTile> tiles;
    if (area.empty()) return tiles;
    ClipperLib::IntRect core = areaBounds(area);
    ++core.right;
    ++core.bottom;
    cutIntoTiles(area, core, static_cast<cInt>(std::ceil(margin)), mostVertices, tiles);
    return tiles;
}

double tileMargin(const PaintPens& pens) {
    double widest = pens.empty() ? 0 : pens[0].xSize;
    for (const int k : pensToTry(pens))
        widest = std::max(widest, pens[static_cast<std::size_t>(k)].xSize);
    return (2 * widest + 4 * (pens.empty() ? 0 : pens[0].xSize)) * kAreaUnitsPerTenthMil;
}

Painting paintWithPens(const Area& area, const PaintPens& pens, std::size_t tileVertices) {
    if (pens.empty() || pens[0].shape != PenShape::kRound)
        throw std::invalid_argument("painting needs a round pen first, the paint width");
    if (vertexCount(area) <= tileVertices) return paintWhole(area, pens);
    Painting painting;
    for (const PaintTile& tile : paintTiles(area, tileMargin(pens), tileVertices)) {
        const Painting part = paintWhole(tile.piece, pens);
        for (const PaintStroke& stroke : part.strokes) {
            const double radius =
                pens[static_cast<std::size_t>(stroke.pen)].xSize * kAreaUnitsPerTenthMil / 2;
            keepWithin(stroke, widenedBox(tile.core, static_cast<cInt>(std::ceil(radius))),
                       painting.strokes);
        }
        for (const ClipperLib::IntPoint at : part.narrowPartsAt) {
            if (!inCore(at, tile.core)) continue;
            ++painting.narrowParts;
            painting.narrowPartsAt.push_back(at);
        }
        for (const ClipperLib::IntPoint at : part.hairlinesAt) {
            if (!inCore(at, tile.core)) continue;
            ++painting.hairlines;
            painting.hairlinesAt.push_back(at);
        }
    }
    // Widest pen first, as a whole area's are.
    std::stable_sort(painting.strokes.begin(), painting.strokes.end(),
                     [&](const PaintStroke& a, const PaintStroke& b) {
                         return pens[static_cast<std::size_t>(a.pen)].xSize >
                                pens[static_cast<std::size_t>(b.pen)].xSize;
                     });
    return painting;
}
