#include "importer/painting/flash_plan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "importer/painting/aperture_area.h"
#include "importer/painting/area_operations.h"
#include "importer/painting/area_range.h"

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kPi = std::numbers::pi;
constexpr double kNone = std::numeric_limits<double>::infinity();
// Beyond this many objects a plan is no cheaper than painting the shape as an area.
constexpr double kMostObjects = 4096;
// Of the narrowest pen: a shape larger is no pad, and the painting of areas takes it.
constexpr double kLargestShape = 256;
// Of a move or a flash: what the pen-up move to a stroke's start costs besides.
constexpr double kStrokeStart = 0.25;
// Of the pens' chords where the plan is checked, area units.
constexpr double kCheckArcTolerance = 0.25;

struct Spot {
    double x = 0, y = 0;
};

IntPoint gridPoint(Spot s) {
    return {std::llround(s.x), std::llround(s.y)};
}

double penWidth(const PaintPen& pen) {
    return pen.xSize * kAreaUnitsPerTenthMil;
}
double penHeight(const PaintPen& pen) {
    return (pen.shape == PenShape::kRectangle || pen.ySize > 0 ? pen.ySize : pen.xSize) *
           kAreaUnitsPerTenthMil;
}

// What a plan costs the plotter: a flash, a line or an arc each one object (a full circle
// is written as two halves), and a little for the pen-up move to each stroke.
double strokeCost(const PaintStroke& stroke) {
    if (stroke.points.size() <= 1) return 1;
    double moves = static_cast<double>(stroke.points.size() - 1);
    for (const PaintBend& bend : stroke.bends)
        moves += stroke.points[bend.index] == stroke.points[bend.index - 1];
    return moves + kStrokeStart;
}

PaintStroke flashAt(int pen, Spot at) {
    return {{gridPoint(at)}, pen, {}};
}

// How many positions of a pen `size` long, at most `size` apart, cover `length`; 0 when
// it does not fit.
double positions(double length, double size, double tolerance) {
    if (!(size > 0) || size > length + tolerance) return 0;
    if (length <= size + tolerance) return 1;
    return std::ceil((length - size - tolerance) / size - 1e-9) + 1;
}

// The centres of `count` positions of a pen `size` long from `start` to `end`, the
// first and last at the ends.
std::vector<double> centres(double start, double end, double size, double count) {
    std::vector<double> result;
    const int n = static_cast<int>(count);
    if (n <= 1) return {(start + end) / 2};
    for (int k = 0; k < n; ++k)
        result.push_back(start + size / 2 + (end - start - size) * k / (n - 1));
    return result;
}

// ---- A rectangle: strokes of a square pen, or flashes of a square or rectangle one.

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

struct RectCover {
    double cost = kNone;
    int pen = -1;
    bool tiles = false;  // flashes side by side, else rows of strokes
    bool alongX = true;  // the rows run along x
};

// The cost of rows of strokes of a square pen `size` across `box`, the rows along x
// when `alongX`.
double rowsCost(const Box& box, double size, bool alongX, double tolerance) {
    const double length = alongX ? box.width() : box.height();
    const double rows = positions(alongX ? box.height() : box.width(), size, tolerance);
    if (rows == 0 || size > length + tolerance || rows > kMostObjects) return kNone;
    if (length - size <= tolerance) return rows == 1 ? 1 : 1 + kStrokeStart;  // one line across
    return 2 * rows - 1 + kStrokeStart;                                       // a zigzag
}

RectCover bestRectCover(const Box& box, const PaintPens& pens, double tolerance) {
    RectCover best;
    auto consider = [&](double cost, int pen, bool tiles, bool alongX) {
        if (cost < best.cost) best = {cost, pen, tiles, alongX};
    };
    for (std::size_t i = 0; i < pens.size(); ++i) {
        const PaintPen& pen = pens[i];
        const int index = static_cast<int>(i);
        if (pen.shape == PenShape::kRound) continue;  // its corners are round
        const double w = penWidth(pen), h = penHeight(pen);
        const double tiles =
            positions(box.width(), w, tolerance) * positions(box.height(), h, tolerance);
        if (tiles > 0 && tiles <= kMostObjects) consider(tiles, index, true, true);
        if (pen.shape == PenShape::kSquare) {
            consider(rowsCost(box, w, true, tolerance), index, false, true);
            consider(rowsCost(box, w, false, tolerance), index, false, false);
        }
    }
    return best;
}

// Appends a stroke through `spots`, moves of no length left out; a stroke that stays
// at one point is a flash.
void addStroke(std::vector<PaintStroke>& strokes, int pen, const std::vector<Spot>& spots) {
    PaintStroke stroke{{}, pen, {}};
    for (const Spot& s : spots) {
        const IntPoint p = gridPoint(s);
        if (stroke.points.empty() || !(p == stroke.points.back())) stroke.points.push_back(p);
    }
    strokes.push_back(std::move(stroke));
}

void buildRectCover(const Box& box, const RectCover& cover, const PaintPens& pens, double tolerance,
                    std::vector<PaintStroke>& strokes) {
    const PaintPen& pen = pens[static_cast<std::size_t>(cover.pen)];
    const double w = penWidth(pen), h = penHeight(pen);
    if (cover.tiles) {
        const std::vector<double> xs =
            centres(box.x0, box.x1, w, positions(box.width(), w, tolerance));
        const std::vector<double> ys =
            centres(box.y0, box.y1, h, positions(box.height(), h, tolerance));
        for (const double y : ys)
            for (const double x : xs)
                strokes.push_back(flashAt(cover.pen, {x, y}));
        return;
    }
    // Rows along x, or along y as rows along x of the box turned over its diagonal.
    auto spot = [&](double along, double across) {
        return cover.alongX ? Spot{along, across} : Spot{across, along};
    };
    const double a0 = cover.alongX ? box.x0 : box.y0, a1 = cover.alongX ? box.x1 : box.y1;
    const double c0 = cover.alongX ? box.y0 : box.x0, c1 = cover.alongX ? box.y1 : box.x1;
    const std::vector<double> rows = centres(c0, c1, w, positions(c1 - c0, w, tolerance));
    if (a1 - a0 - w <= tolerance) {
        const double middle = (a0 + a1) / 2;
        addStroke(strokes, cover.pen, {spot(middle, rows.front()), spot(middle, rows.back())});
        return;
    }
    std::vector<Spot> zigzag;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double from = k % 2 == 0 ? a0 + w / 2 : a1 - w / 2;
        const double to = k % 2 == 0 ? a1 - w / 2 : a0 + w / 2;
        zigzag.push_back(spot(from, rows[k]));
        zigzag.push_back(spot(to, rows[k]));
    }
    addStroke(strokes, cover.pen, zigzag);
}

// ---- A rounded rectangle (an obround, a circle and a rectangle among them).

// The half lengths of a rounded rectangle's straight sides, `w` by `h` with corners of
// radius `r`; none where they are shorter than the tolerance.
Spot straightParts(double w, double h, double r, double tolerance) {
    Spot half{std::max(0.0, w / 2 - r), std::max(0.0, h / 2 - r)};
    if (half.x <= tolerance / 2) half.x = 0;
    if (half.y <= tolerance / 2) half.y = 0;
    return half;
}

// The loop a round pen `size` wide makes round a rounded rectangle centred at `c`, `w`
// by `h` with corners of radius `r`, its edge on the shape's: the corners turned about
// the corners' own centres, so that the pen exposes them exactly.
PaintStroke edgeLoop(int pen, Spot c, double w, double h, double r, double size, double tolerance) {
    const Spot half = straightParts(w, h, r, tolerance);
    const double a = half.x, b = half.y;
    double rho = std::max(0.0, r - size / 2);
    if (rho <= tolerance / 2) rho = 0;
    // A loop of no length (a circle the pen's own size, an obround as wide as the pen)
    // is a flash, or a line there and back that one way covers.
    if (rho == 0 && (a == 0 || b == 0)) {
        std::vector<PaintStroke> one;
        addStroke(one, pen, {{c.x - a, c.y - b}, {c.x + a, c.y + b}});
        return one.front();
    }
    // Counter-clockwise from the bottom edge: a line, then a quarter turn about each
    // corner; lines of no length and arcs of no radius left out, and a turn about the
    // corner of the turn before it (where a side has no straight part) one arc with it.
    const Spot corners[4] = {
        {c.x + a, c.y - b}, {c.x + a, c.y + b}, {c.x - a, c.y + b}, {c.x - a, c.y - b}};
    const Spot outward[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    PaintStroke loop{{}, pen, {}};
    auto add = [&](Spot s, const Spot* centre) {
        const IntPoint p = gridPoint(s);
        if (!loop.points.empty() && p == loop.points.back()) return;
        loop.points.push_back(p);
        if (centre == nullptr) return;
        const IntPoint o = gridPoint(*centre);
        if (!loop.bends.empty() && loop.bends.back().index == loop.points.size() - 2 &&
            loop.bends.back().centre == o) {
            loop.points.erase(loop.points.end() - 2);
            loop.bends.back().index = loop.points.size() - 1;
            return;
        }
        loop.bends.push_back({loop.points.size() - 1, o, false});
    };
    add({corners[3].x, corners[3].y - rho}, nullptr);
    for (int k = 0; k < 4; ++k) {
        const Spot& corner = corners[k];
        add({corner.x + outward[k].x * rho, corner.y + outward[k].y * rho}, nullptr);
        const Spot& next = outward[(k + 1) % 4];
        add({corner.x + next.x * rho, corner.y + next.y * rho}, rho > 0 ? &corner : nullptr);
    }
    return loop;
}

class RoundedPlanner {
  public:
    RoundedPlanner(const PaintPens& pens, Spot centre, double w, double h, double r,
                   double tolerance)
        : pens_(pens), centre_(centre), w_(w), h_(h), r_(r), tolerance_(tolerance) {}

    // The cheapest plan, empty when there is none.
    std::optional<std::vector<PaintStroke>> plan() {
        if (best(0).cost == kNone) return std::nullopt;
        std::vector<PaintStroke> strokes;
        build(0, strokes);
        return strokes;
    }

  private:
    enum class Kind { kCovered, kRectangle, kLoop, kEndsAlongX, kEndsAlongY, kCorners };

    struct Step {
        double cost = kNone;
        Kind kind = Kind::kCovered;
        int pen = -1;     // the round pen of a loop, of the ends or of the corners
        RectCover first;  // the rectangles the step leaves
        RectCover second;
        double inset = 0;  // a loop's: how far in the rest begins
    };

    static Step stepOf(double cost, Kind kind, int pen = -1) {
        Step step;
        step.cost = cost;
        step.kind = kind;
        step.pen = pen;
        return step;
    }

    // The rounded rectangle left inside once `inset` of its edge is exposed.
    struct Shape {
        double w, h, r;
    };
    Shape at(double inset) const {
        return {w_ - 2 * inset, h_ - 2 * inset, std::max(0.0, r_ - inset)};
    }

    Box box(double w, double h) const {
        return {centre_.x - w / 2, centre_.y - h / 2, centre_.x + w / 2, centre_.y + h / 2};
    }

    // The two rectangles a rounded rectangle less its corners is: across the whole width
    // between the straight parts of the sides, and across the whole height.
    Box wide(const Shape& s) const { return box(s.w, s.h - 2 * s.r); }
    Box tall(const Shape& s) const { return box(s.w - 2 * s.r, s.h); }

    double coverCost(const Box& b, RectCover& cover) const {
        if (b.width() <= tolerance_ || b.height() <= tolerance_) {
            cover = {};
            cover.cost = 0;
            return 0;
        }
        cover = bestRectCover(b, pens_, tolerance_);
        return cover.cost;
    }

    const Step& best(double inset) {
        const long long key = std::llround(inset);
        if (const auto found = memo_.find(key); found != memo_.end()) return found->second;
        Step step;
        const Shape s = at(inset);
        if (s.w <= tolerance_ || s.h <= tolerance_) {
            step.cost = 0;  // what is left is thinner than the tolerance
            return memo_[key] = step;
        }
        auto consider = [&](const Step& candidate) {
            if (candidate.cost < step.cost) step = candidate;
        };
        if (s.r <= tolerance_) {
            Step rectangle = stepOf(0, Kind::kRectangle);
            rectangle.cost = coverCost(box(s.w, s.h), rectangle.first);
            consider(rectangle);
        }
        for (std::size_t i = 0; i < pens_.size(); ++i) {
            if (pens_[i].shape != PenShape::kRound) continue;
            const double size = penWidth(pens_[i]);
            const int pen = static_cast<int>(i);
            if (size > 2 * s.r + tolerance_ || size > std::min(s.w, s.h) + tolerance_) continue;
            // A loop round the edge, then whatever is left inside.
            const double loopCost =
                strokeCost(edgeLoop(pen, centre_, s.w, s.h, s.r, size, tolerance_));
            const double rest = best(inset + size).cost;
            if (rest != kNone) {
                Step loop = stepOf(loopCost + rest, Kind::kLoop, pen);
                loop.inset = inset + size;
                consider(loop);
            }
            if (std::fabs(size - 2 * s.r) > tolerance_) continue;
            // The pen is the corners' own size: strokes along two opposite sides expose
            // their ends with the corners, rectangles the rest.
            const Spot half = straightParts(s.w, s.h, s.r, tolerance_);
            const double line = 1 + kStrokeStart;
            Step alongX = stepOf(0, Kind::kEndsAlongX, pen);
            alongX.cost =
                (half.y == 0 ? 1 : 2) * (half.x == 0 ? 1 : line) + coverCost(wide(s), alongX.first);
            consider(alongX);
            Step alongY = stepOf(0, Kind::kEndsAlongY, pen);
            alongY.cost =
                (half.x == 0 ? 1 : 2) * (half.y == 0 ? 1 : line) + coverCost(tall(s), alongY.first);
            consider(alongY);
            Step corners = stepOf(4, Kind::kCorners, pen);
            corners.cost += coverCost(wide(s), corners.first) + coverCost(tall(s), corners.second);
            consider(corners);
        }
        return memo_[key] = step;
    }

    void build(double inset, std::vector<PaintStroke>& strokes) {
        const Step step = best(inset);
        const Shape s = at(inset);
        const Spot half = straightParts(s.w, s.h, s.r, tolerance_);
        const double a = half.x, b = half.y;
        auto cover = [&](const Box& box, const RectCover& c) {
            if (c.pen >= 0) buildRectCover(box, c, pens_, tolerance_, strokes);
        };
        const Spot c = centre_;
        switch (step.kind) {
            case Kind::kCovered:
                return;
            case Kind::kRectangle:
                cover(box(s.w, s.h), step.first);
                return;
            case Kind::kLoop:
                strokes.push_back(edgeLoop(step.pen, c, s.w, s.h, s.r,
                                           penWidth(pens_[static_cast<std::size_t>(step.pen)]),
                                           tolerance_));
                build(step.inset, strokes);
                return;
            case Kind::kEndsAlongX:
                addStroke(strokes, step.pen, {{c.x - a, c.y - b}, {c.x + a, c.y - b}});
                if (b > 0) addStroke(strokes, step.pen, {{c.x - a, c.y + b}, {c.x + a, c.y + b}});
                cover(wide(s), step.first);
                return;
            case Kind::kEndsAlongY:
                addStroke(strokes, step.pen, {{c.x - a, c.y - b}, {c.x - a, c.y + b}});
                if (a > 0) addStroke(strokes, step.pen, {{c.x + a, c.y - b}, {c.x + a, c.y + b}});
                cover(tall(s), step.first);
                return;
            case Kind::kCorners:
                for (const Spot corner : {Spot{c.x - a, c.y - b}, Spot{c.x + a, c.y - b},
                                          Spot{c.x + a, c.y + b}, Spot{c.x - a, c.y + b}})
                    strokes.push_back(flashAt(step.pen, corner));
                cover(wide(s), step.first);
                cover(tall(s), step.second);
                return;
        }
    }

    const PaintPens& pens_;
    Spot centre_;
    double w_, h_, r_;
    double tolerance_;
    std::unordered_map<long long, Step> memo_;
};

// ---- A ring: concentric full circles of one round pen.

std::optional<std::vector<PaintStroke>> ringPlan(Spot c, double inner, double outer,
                                                 const PaintPens& pens, double tolerance) {
    const double width = outer - inner;
    int best = -1;
    double fewest = kNone, widest = 0;
    for (std::size_t i = 0; i < pens.size(); ++i) {
        if (pens[i].shape != PenShape::kRound) continue;
        const double size = penWidth(pens[i]);
        const double circles = positions(width, size, tolerance);
        if (circles == 0 || circles > kMostObjects) continue;
        if (circles < fewest || (circles == fewest && size > widest)) {
            best = static_cast<int>(i);
            fewest = circles;
            widest = size;
        }
    }
    if (best < 0) return std::nullopt;
    std::vector<PaintStroke> strokes;
    const IntPoint centre = gridPoint(c);
    for (const double radius : centres(inner, outer, widest, fewest)) {
        const IntPoint start = gridPoint({c.x + radius, c.y});
        strokes.push_back({{start, start}, best, {{1, centre, false}}});
    }
    return strokes;
}

// ---- Recognising the shape, and checking the plan against it.

ClipperLib::IntRect boundsOf(const Path& path) {
    return areaBounds(Area{path});
}

// Whether every point of `path` lies within `tolerance` of the circle about `c` that
// its bounds make; its radius.
bool isCircle(const Path& path, Spot c, double tolerance, double& radius) {
    const ClipperLib::IntRect b = boundsOf(path);
    const double w = static_cast<double>(b.right - b.left);
    const double h = static_cast<double>(b.bottom - b.top);
    if (std::fabs(w - h) > tolerance) return false;
    if (std::fabs((b.left + b.right) / 2.0 - c.x) > tolerance ||
        std::fabs((b.top + b.bottom) / 2.0 - c.y) > tolerance)
        return false;
    radius = (w + h) / 4;
    for (const IntPoint& p : path) {
        const double d = std::hypot(static_cast<double>(p.X) - c.x, static_cast<double>(p.Y) - c.y);
        if (std::fabs(d - radius) > tolerance) return false;
    }
    return true;
}

Paths grown(const Paths& paths, double by) {
    ClipperLib::ClipperOffset offset(2, kCheckArcTolerance);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths result;
    offset.Execute(result, by);
    return result;
}

// The moves of a stroke as points, its arcs in chords.
Path chorded(const PaintStroke& stroke) {
    Path path;
    std::size_t next = 0;
    for (std::size_t i = 0; i < stroke.points.size(); ++i) {
        if (i > 0 && next < stroke.bends.size() && stroke.bends[next].index == i) {
            const PaintBend& bend = stroke.bends[next++];
            const IntPoint from = stroke.points[i - 1], to = stroke.points[i];
            const double cx = static_cast<double>(bend.centre.X);
            const double cy = static_cast<double>(bend.centre.Y);
            const double radius = std::hypot(from.X - cx, from.Y - cy);
            const double start = std::atan2(from.Y - cy, from.X - cx);
            double sweep = std::atan2(to.Y - cy, to.X - cx) - start;
            if (bend.clockwise) sweep = -sweep;
            while (sweep <= 1e-12)
                sweep += 2 * kPi;
            const double turn = bend.clockwise ? -sweep : sweep;
            const double step = radius > kCheckArcTolerance
                                    ? 2 * std::acos(1 - kCheckArcTolerance / radius)
                                    : kPi / 2;
            const int chords = std::max(1, static_cast<int>(std::ceil(sweep / step)));
            for (int k = 1; k < chords; ++k) {
                const double angle = start + turn * k / chords;
                path.push_back(
                    gridPoint({cx + radius * std::cos(angle), cy + radius * std::sin(angle)}));
            }
        }
        path.push_back(stroke.points[i]);
    }
    return path;
}

// The box of a pen that is not round about `p`.
Path penBox(IntPoint p, double w, double h) {
    const double x = static_cast<double>(p.X), y = static_cast<double>(p.Y);
    return {gridPoint({x - w / 2, y - h / 2}), gridPoint({x + w / 2, y - h / 2}),
            gridPoint({x + w / 2, y + h / 2}), gridPoint({x - w / 2, y + h / 2})};
}

// What the plan's pens expose.
Area footprint(const std::vector<PaintStroke>& strokes, const PaintPens& pens) {
    Paths all;
    for (const PaintStroke& stroke : strokes) {
        const PaintPen& pen = pens[static_cast<std::size_t>(stroke.pen)];
        const Path path = chorded(stroke);
        if (pen.shape == PenShape::kRound) {
            ClipperLib::ClipperOffset offset(2, kCheckArcTolerance);
            offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etOpenRound);
            Paths swept;
            offset.Execute(swept, penWidth(pen) / 2);
            all.insert(all.end(), swept.begin(), swept.end());
            continue;
        }
        const double w = penWidth(pen), h = penHeight(pen);
        all.push_back(penBox(path.front(), w, h));
        for (std::size_t i = 1; i < path.size(); ++i) {
            // The sweep of a box along a move is the hull of the box at its two ends.
            Path corners = penBox(path[i - 1], w, h);
            const Path end = penBox(path[i], w, h);
            corners.insert(corners.end(), end.begin(), end.end());
            std::sort(corners.begin(), corners.end(), [](IntPoint p, IntPoint q) {
                return p.X < q.X || (p.X == q.X && p.Y < q.Y);
            });
            auto cross = [](IntPoint o, IntPoint a, IntPoint b) {
                return static_cast<double>(a.X - o.X) * static_cast<double>(b.Y - o.Y) -
                       static_cast<double>(a.Y - o.Y) * static_cast<double>(b.X - o.X);
            };
            Path hull(2 * corners.size());
            std::size_t k = 0;
            for (const IntPoint& p : corners) {
                while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
                    --k;
                hull[k++] = p;
            }
            for (std::size_t j = corners.size() - 1, lower = k + 1; j-- > 0;) {
                while (k >= lower && cross(hull[k - 2], hull[k - 1], corners[j]) <= 0)
                    --k;
                hull[k++] = corners[j];
            }
            hull.resize(k - 1);
            all.push_back(std::move(hull));
        }
    }
    return unitedArea(all);
}

// Whether the plan exposes `area` and nothing outside it, within `tolerance`.
bool exposesExactly(const std::vector<PaintStroke>& strokes, const PaintPens& pens,
                    const Area& area, double tolerance) {
    const Area exposed = footprint(strokes, pens);
    const double slack = tolerance;  // square area units: rounding, not a part of the shape
    return areaSize(areaDifference(exposed, grown(area, tolerance))) <= slack &&
           areaSize(areaDifference(area, grown(exposed, tolerance))) <= slack;
}

}  // namespace

std::optional<Painting> flashPlan(const Area& area, const PaintPens& pens, double tolerance) {
    if (area.empty() || area.size() > 2 || !(tolerance > 0)) return std::nullopt;
    const ClipperLib::IntRect bounds = areaBounds(area);
    const double w = static_cast<double>(bounds.right - bounds.left);
    const double h = static_cast<double>(bounds.bottom - bounds.top);
    const Spot c{(bounds.left + bounds.right) / 2.0, (bounds.top + bounds.bottom) / 2.0};
    double narrowest = kNone;
    for (const PaintPen& pen : pens)
        narrowest = std::min(narrowest, std::min(penWidth(pen), penHeight(pen)));
    if (!(narrowest > 0) || std::max(w, h) > narrowest * kLargestShape) return std::nullopt;

    std::optional<std::vector<PaintStroke>> strokes;
    if (area.size() == 2) {
        const bool firstOuter = ClipperLib::Orientation(area[0]);
        const Path& outer = firstOuter ? area[0] : area[1];
        const Path& hole = firstOuter ? area[1] : area[0];
        double outerRadius = 0, holeRadius = 0;
        if (!ClipperLib::Orientation(outer) || ClipperLib::Orientation(hole) ||
            !isCircle(outer, c, tolerance, outerRadius) ||
            !isCircle(hole, c, tolerance, holeRadius))
            return std::nullopt;
        strokes = ringPlan(c, holeRadius, outerRadius, pens, tolerance);
    } else {
        // A rounded rectangle lacks (4 - pi) r^2 of its box.
        const double lacking = w * h - std::fabs(ClipperLib::Area(area[0]));
        const double half = std::min(w, h) / 2;
        double r = std::sqrt(std::max(0.0, lacking) / (4 - kPi));
        if (r <= tolerance) r = 0;
        if (r >= half - tolerance) r = half;
        strokes = RoundedPlanner(pens, c, w, h, r, tolerance).plan();
    }
    if (!strokes || strokes->empty() || !exposesExactly(*strokes, pens, area, tolerance))
        return std::nullopt;
    Painting painting;
    painting.strokes = std::move(*strokes);
    return painting;
}

std::optional<Painting> flashPlan(const ShapeTable& table, int shape, const PaintPens& pens,
                                  double tolerance) {
    return flashPlan(flashArea(table, shape), pens, tolerance);
}
