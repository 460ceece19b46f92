#include <cstdlib>
#include "importer/painting/pen_painting.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "importer/painting/arc_fitting.h"
#include "importer/painting/area_operations.h"

namespace {

using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kLadderRatio = 2;     // a pen tried is at least this much wider than the last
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

// The parts of `painting`'s strokes that lie within `zone`, each a stroke of its own; a
// flash is kept where it lies in it.
Painting keptWithin(Painting painting, const Paths& zone) {
    Painting kept;
    kept.narrowParts = painting.narrowParts;
    kept.hairlines = painting.hairlines;
    ClipperLib::Clipper clipper;
    bool any = false;
    for (PaintStroke& stroke : painting.strokes) {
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
        if (piece.size() >= 2) kept.strokes.push_back(PaintStroke{std::move(piece), 0, {}});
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
        fitArcs(loop, arcTolerance(radius) + 1);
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
        fitArcs(arcs, arcTolerance(radius) + 1);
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
    std::sort(wider.begin(), wider.end(), [&](int a, int b) {
        return pens[static_cast<std::size_t>(a)].xSize < pens[static_cast<std::size_t>(b)].xSize;
    });
    std::vector<int> ladder;
    double last = pens[0].xSize;
    for (const int k : wider) {
        const double width = pens[static_cast<std::size_t>(k)].xSize;
        if (width < kLadderRatio * last) continue;
        ladder.push_back(k);
        last = width;
    }
    std::reverse(ladder.begin(), ladder.end());
    return ladder;
}

namespace {

// The strokes as the film gets them: with their arcs where kPaintArcs.
Painting paintedArcs(Painting painting, double paintWidth) {
    return kPaintArcs ? withArcs(std::move(painting), paintWidth) : painting;
}

}  // namespace

Painting paintWithPens(const Area& area, const PaintPens& pens) {
    if (pens.empty() || pens[0].shape != PenShape::kRound)
        throw std::invalid_argument("painting needs a round pen first, the paint width");
    const double paintWidth = pens[0].xSize;
    Painting painting;
    Area unexposed = area;
    bool widerPainted = false;
    const std::vector<int> tried = pensToTry(pens);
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
        wide = paintedArcs(std::move(wide), width);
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
        append(painting, paintedArcs(paintArea(area, paintWidth), paintWidth), 0);
        return painting;
    }
    // The edges that the wider pens left; then what the paint width cannot reach of the
    // whole area, as the one-pen painting finds it, for a narrow part is narrow in the
    // area, not in what the wider pens left of it.
    if (!unexposed.empty()) {
        const Area edges = areaIntersection(area, near(unexposed, 2 * paintRadius));
        if (!edges.empty()) {
            append(painting,
                   paintedArcs(paintArea(edges, paintWidth, PaintParts::kReached), paintWidth), 0);
        }
    }
    append(painting, paintedArcs(paintArea(area, paintWidth, PaintParts::kNarrow), paintWidth), 0);
    // A small area's corners and necks can cost the paint width more after the wider
    // pens than the whole area would have: then it paints it alone.
    Painting alone = paintedArcs(paintArea(area, paintWidth), paintWidth);
    if (moves(alone) <= moves(painting)) {
        for (PaintStroke& stroke : alone.strokes)
            stroke.pen = 0;
        return alone;
    }
    return painting;
}
