#include "importer/painting/area_painting.h"

#include "importer/painting/area_operations.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kHatchSpacing = 0.8;   // of the paint width, at most
constexpr double kNarrowErosion = 0.1;  // of the paint width: thicker than a fifth counts
constexpr int kCentreLineRounds = 8;    // passes over what centre lines still leave
// Of the paint width: a piece thinner than a tenth of it is a hairline, left clear.
constexpr double kHairline = 0.05;
constexpr double kCoordinateLimit = 1e15;  // area units: far beyond any film
constexpr double kJoinTolerance = 3;       // area units: the rounding at a hatch line's end
constexpr double kMaxHatchLines = 1e7;
constexpr double kDeepestMargin = 2;  // depth tolerances short of the deepest inset
constexpr int kMostMissedGuesses = 3;  // of the deepest inset's depth, before halving
constexpr double kCornerTurn = 3 * std::numbers::pi / 180;        // less is a curve's chord
constexpr double kSharpestCorner = 160 * std::numbers::pi / 180;  // turns beyond reach so far
constexpr int kZoneSides = 16;
constexpr double kCornerReach = 1.25;  // of the gap along the bisector
// Corners up to this turn (an inner angle of 60 degrees) leave their sliver clear: a
// sharper one is a spike, exposed along its centre line.
constexpr double kLetGoTurn = 120 * std::numbers::pi / 180;
constexpr double kLeastDeepPart = 0.02;  // of the pen width, squared: less is rounding
constexpr std::size_t kBandEdges = 16;  // edges or corners taken at a time from a narrow part

// The paint aperture in area units, with the precision its polygons are made to.
struct Pen {
    double width = 0;
    double radius = 0;
    double arcTolerance = 0;    // of the round corners of insets and footprints
    double depthTolerance = 0;  // of the search for the deepest inset of a narrow part
};

double squaredDistance(IntPoint a, IntPoint b) {
    const double dx = static_cast<double>(a.X - b.X);
    const double dy = static_cast<double>(a.Y - b.Y);
    return dx * dx + dy * dy;
}

double distanceToSegment(IntPoint point, IntPoint a, IntPoint b) {
    const double dx = static_cast<double>(b.X - a.X);
    const double dy = static_cast<double>(b.Y - a.Y);
    const double px = static_cast<double>(point.X - a.X);
    const double py = static_cast<double>(point.Y - a.Y);
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

Paths offsetArea(const Paths& paths, double delta, const Pen& pen) {
    Paths result;
    if (paths.empty()) return result;
    ClipperLib::ClipperOffset offset(2, pen.arcTolerance);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offset.Execute(result, delta);
    return result;
}

// The points where strokes or pieces may start, each naming its owner, for taking
// the owner nearest to the pen again and again: a k-d tree whose subtrees count the
// points still there, so that a search passes over what is taken and over every
// subtree farther than the best so far.
class NearestPoints {
  public:
    struct Entry {
        IntPoint point;
        std::size_t owner = 0;
        std::size_t index = 0;  // the point's place in its owner
    };

    NearestPoints(std::vector<Entry> entries, std::size_t owners)
        : entries_(std::move(entries)), left_(entries_.size(), 0), taken_(entries_.size(), false),
          places_(owners) {
        build(0, entries_.size(), 0);
        for (std::size_t i = 0; i < entries_.size(); ++i)
            places_[entries_[i].owner].push_back(i);
    }

    // The entry nearest to `at` (the first owner and point of those as near), its
    // owner's points taken away. Only while some remain.
    Entry take(IntPoint at) {
        best_ = entries_.size();
        bestDistance_ = std::numeric_limits<double>::infinity();
        search(at, 0, entries_.size(), 0);
        const Entry pick = entries_[best_];
        for (std::size_t place : places_[pick.owner])
            remove(place);
        return pick;
    }

  private:
    static cInt coordinate(IntPoint point, int axis) { return axis == 0 ? point.X : point.Y; }

    void build(std::size_t low, std::size_t high, int axis) {
        if (low >= high) return;
        const std::size_t middle = low + (high - low) / 2;
        std::nth_element(entries_.begin() + static_cast<std::ptrdiff_t>(low),
                         entries_.begin() + static_cast<std::ptrdiff_t>(middle),
                         entries_.begin() + static_cast<std::ptrdiff_t>(high),
                         [axis](const Entry& a, const Entry& b) {
                             return coordinate(a.point, axis) < coordinate(b.point, axis);
                         });
        left_[middle] = high - low;
        build(low, middle, 1 - axis);
        build(middle + 1, high, 1 - axis);
    }

    void remove(std::size_t place) {
        if (taken_[place]) return;
        taken_[place] = true;
        std::size_t low = 0;
        std::size_t high = entries_.size();
        for (;;) {
            const std::size_t middle = low + (high - low) / 2;
            --left_[middle];
            if (place == middle) return;
            if (place < middle) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
    }

    bool better(double distance, std::size_t place) const {
        if (distance != bestDistance_) return distance < bestDistance_;
        const Entry& a = entries_[place];
        const Entry& b = entries_[best_];
        return a.owner != b.owner ? a.owner < b.owner : a.index < b.index;
    }

    void search(IntPoint at, std::size_t low, std::size_t high, int axis) {
        if (low >= high) return;
        const std::size_t middle = low + (high - low) / 2;
        if (left_[middle] == 0) return;
        const Entry& entry = entries_[middle];
        if (!taken_[middle]) {
            const double distance = squaredDistance(entry.point, at);
            if (best_ == entries_.size() || better(distance, middle)) {
                best_ = middle;
                bestDistance_ = distance;
            }
        }
        const double split =
            static_cast<double>(coordinate(at, axis) - coordinate(entry.point, axis));
        const bool lowFirst = split < 0;
        if (lowFirst) {
            search(at, low, middle, 1 - axis);
        } else {
            search(at, middle + 1, high, 1 - axis);
        }
        if (split * split <= bestDistance_) {
            if (lowFirst) {
                search(at, middle + 1, high, 1 - axis);
            } else {
                search(at, low, middle, 1 - axis);
            }
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::size_t> left_;  // at a subtree's middle: its points not yet taken
    std::vector<bool> taken_;
    std::vector<std::vector<std::size_t>> places_;  // by owner: its entries' places
    std::size_t best_ = 0;
    double bestDistance_ = 0;
};

// What the pen exposes along `strokes`.
Paths footprint(const std::vector<PaintStroke>& strokes, const Pen& pen) {
    ClipperLib::ClipperOffset offset(2, pen.arcTolerance);
    for (const PaintStroke& stroke : strokes) {
        offset.AddPath(stroke.points, ClipperLib::jtRound, ClipperLib::etOpenRound);
    }
    Paths result;
    offset.Execute(result, pen.radius);
    return result;
}

// The connected pieces of an area, each its outer contour followed by its holes.
std::vector<Paths> pieces(const Paths& area) {
    // An area of one outer contour is one piece, its holes all in it: an area's contours
    // do not cross.
    const auto outer = std::find_if(area.begin(), area.end(),
                                    [](const Path& path) { return ClipperLib::Orientation(path); });
    if (outer != area.end() &&
        std::none_of(std::next(outer), area.end(),
                     [](const Path& path) { return ClipperLib::Orientation(path); })) {
        Paths piece{*outer};
        for (const Path& path : area) {
            if (&path != &*outer) piece.push_back(path);
        }
        return {std::move(piece)};
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(area, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<Paths> result;
    std::vector<const ClipperLib::PolyNode*> outers(tree.Childs.begin(), tree.Childs.end());
    for (std::size_t i = 0; i < outers.size(); ++i) {
        Paths piece{outers[i]->Contour};
        for (const ClipperLib::PolyNode* hole : outers[i]->Childs) {
            piece.push_back(hole->Contour);
            outers.insert(outers.end(), hole->Childs.begin(), hole->Childs.end());
        }
        result.push_back(std::move(piece));
    }
    return result;
}

// A plane turned so that hatch lines run along its x axis.
struct Frame {
    double cosine = 1;
    double sine = 0;
};

IntPoint intoFrame(IntPoint point, Frame frame) {
    const double x = static_cast<double>(point.X);
    const double y = static_cast<double>(point.Y);
    return {static_cast<cInt>(std::llround(x * frame.cosine + y * frame.sine)),
            static_cast<cInt>(std::llround(y * frame.cosine - x * frame.sine))};
}

IntPoint outOfFrame(IntPoint point, Frame frame) {
    const double x = static_cast<double>(point.X);
    const double y = static_cast<double>(point.Y);
    return {static_cast<cInt>(std::llround(x * frame.cosine - y * frame.sine)),
            static_cast<cInt>(std::llround(x * frame.sine + y * frame.cosine))};
}

Paths intoFrame(const Paths& paths, Frame frame) {
    Paths result = paths;
    for (Path& path : result) {
        for (IntPoint& point : path)
            point = intoFrame(point, frame);
    }
    return result;
}

struct HatchSegment {
    cInt x0 = 0;  // x0 < x1, along the line
    cInt x1 = 0;
};

// Hatch lines in one frame: their y, their pieces inside the hatched area, and the
// edges of the pen's room (the inset P) that cross each band between two lines, for
// telling whether a move from one line to the next stays inside it.
struct Hatching {
    Frame frame;
    std::vector<cInt> lineY;
    std::vector<std::vector<HatchSegment>> lines;
    std::size_t segmentCount = 0;
    std::vector<std::vector<std::pair<IntPoint, IntPoint>>> bandEdges;
};

Hatching hatchAlong(const Paths& inset, const Paths& deep, Frame frame, const Pen& pen) {
    Hatching hatching;
    hatching.frame = frame;
    const Paths insetInFrame = intoFrame(inset, frame);
    cInt deepLow = std::numeric_limits<cInt>::max();
    cInt deepHigh = std::numeric_limits<cInt>::min();
    for (const Path& path : intoFrame(deep, frame)) {
        for (IntPoint point : path) {
            deepLow = std::min(deepLow, point.Y);
            deepHigh = std::max(deepHigh, point.Y);
        }
    }
    cInt left = std::numeric_limits<cInt>::max();
    cInt right = std::numeric_limits<cInt>::min();
    for (const Path& path : insetInFrame) {
        for (IntPoint point : path) {
            left = std::min(left, point.X);
            right = std::max(right, point.X);
        }
    }
    // Every deep point has a line within half the spacing of it.
    const double depth = static_cast<double>(deepHigh - deepLow);
    const double count = std::max(1.0, std::ceil(depth / (kHatchSpacing * pen.width)));
    if (count > kMaxHatchLines) {
        throw std::runtime_error("area out of range for painting: too many hatch lines");
    }
    const double spacing = depth / count;
    Paths lines;
    for (int k = 0; k < static_cast<int>(count); ++k) {
        const cInt y =
            static_cast<cInt>(std::llround(static_cast<double>(deepLow) + (k + 0.5) * spacing));
        hatching.lineY.push_back(y);
        lines.push_back({{left - 1, y}, {right + 1, y}});
    }
    hatching.lines.resize(lines.size());

    // A line's point within half the spacing of a deep point is at least w/2 less
    // that from the inset's edge; the rest of the line only repeats the boundary
    // stroke.
    const Paths hatched = offsetArea(insetInFrame, -(pen.radius - spacing / 2), pen);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(lines, ClipperLib::ptSubject, false);
    clipper.AddPaths(hatched, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    Paths clipped;
    ClipperLib::OpenPathsFromPolyTree(tree, clipped);
    for (const Path& piece : clipped) {
        if (piece.empty()) continue;
        const auto line =
            std::lower_bound(hatching.lineY.begin(), hatching.lineY.end(), piece.front().Y);
        if (line == hatching.lineY.end() || *line != piece.front().Y) continue;
        HatchSegment segment{piece.front().X, piece.front().X};
        for (IntPoint point : piece) {
            segment.x0 = std::min(segment.x0, point.X);
            segment.x1 = std::max(segment.x1, point.X);
        }
        hatching.lines[static_cast<std::size_t>(line - hatching.lineY.begin())].push_back(segment);
    }
    for (std::vector<HatchSegment>& segments : hatching.lines) {
        std::sort(segments.begin(), segments.end(),
                  [](const HatchSegment& a, const HatchSegment& b) { return a.x0 < b.x0; });
        std::vector<HatchSegment> merged;
        for (const HatchSegment& segment : segments) {
            if (!merged.empty() && segment.x0 <= merged.back().x1) {
                merged.back().x1 = std::max(merged.back().x1, segment.x1);
            } else if (segment.x1 > segment.x0) {
                merged.push_back(segment);
            }
        }
        segments = std::move(merged);
        hatching.segmentCount += segments.size();
    }

    hatching.bandEdges.resize(hatching.lineY.size() > 1 ? hatching.lineY.size() - 1 : 0);
    for (const Path& path : insetInFrame) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const IntPoint a = path[i];
            const IntPoint b = path[(i + 1) % path.size()];
            const cInt low = std::min(a.Y, b.Y);
            const cInt high = std::max(a.Y, b.Y);
            // Bands b with lineY[b] <= high and lineY[b + 1] >= low.
            auto first = std::lower_bound(hatching.lineY.begin(), hatching.lineY.end(), low);
            std::size_t band = first == hatching.lineY.begin()
                                   ? 0
                                   : static_cast<std::size_t>(first - hatching.lineY.begin()) - 1;
            for (; band < hatching.bandEdges.size() && hatching.lineY[band] <= high; ++band) {
                hatching.bandEdges[band].push_back({a, b});
            }
        }
    }
    return hatching;
}

// Whether `point` lies within `reach` of the segment from `a` to `b`: a segment whose
// box keeps farther off is passed over without measuring.
bool nearSegment(IntPoint point, IntPoint a, IntPoint b, double reach) {
    const double x = static_cast<double>(point.X);
    const double y = static_cast<double>(point.Y);
    if (x < static_cast<double>(std::min(a.X, b.X)) - reach ||
        x > static_cast<double>(std::max(a.X, b.X)) + reach ||
        y < static_cast<double>(std::min(a.Y, b.Y)) - reach ||
        y > static_cast<double>(std::max(a.Y, b.Y)) + reach)
        return false;
    return distanceToSegment(point, a, b) <= reach;
}

double cross(IntPoint origin, IntPoint a, IntPoint b) {
    return static_cast<double>(a.X - origin.X) * static_cast<double>(b.Y - origin.Y) -
           static_cast<double>(a.Y - origin.Y) * static_cast<double>(b.X - origin.X);
}

// Whether the pen, kept down from `from` on one hatch line to `to` on the next, stays
// inside the inset (on its edge counts as inside, and so does a crossing within the
// rounding of the lines' ends).
bool moveStaysInside(IntPoint from, IntPoint to,
                     const std::vector<std::pair<IntPoint, IntPoint>>& edges) {
    const double length = std::sqrt(squaredDistance(from, to));
    for (const auto& [a, b] : edges) {
        const double sideA = cross(from, to, a);
        const double sideB = cross(from, to, b);
        const double sideFrom = cross(a, b, from);
        const double sideTo = cross(a, b, to);
        if ((sideA > 0) != (sideB > 0) && sideA != 0 && sideB != 0 &&
            (sideFrom > 0) != (sideTo > 0) && sideFrom != 0 && sideTo != 0) {
            const double t = sideFrom / (sideFrom - sideTo);
            if (t * length > kJoinTolerance && (1 - t) * length > kJoinTolerance) return false;
        }
    }
    const IntPoint middle{(from.X + to.X) / 2, (from.Y + to.Y) / 2};
    int winding = 0;
    for (const auto& [a, b] : edges) {
        if (nearSegment(middle, a, b, kJoinTolerance)) return true;
        if (a.Y <= middle.Y && b.Y > middle.Y && cross(a, b, middle) > 0) ++winding;
        if (b.Y <= middle.Y && a.Y > middle.Y && cross(a, b, middle) < 0) --winding;
    }
    return winding != 0;
}

// Takes the hatch segments from the nearest one on, each time the nearest to where the
// pen is, keeping the pen down between lines where the move stays inside the inset.
void orderHatching(Hatching& hatching, IntPoint& from, std::vector<PaintStroke>& strokes) {
    std::set<std::size_t> remaining;
    for (std::size_t k = 0; k < hatching.lines.size(); ++k) {
        if (!hatching.lines[k].empty()) remaining.insert(k);
    }
    IntPoint at = intoFrame(from, hatching.frame);
    std::size_t atLine = 0;
    PaintStroke stroke;
    const auto flush = [&] {
        if (stroke.points.empty()) return;
        for (IntPoint& point : stroke.points)
            point = outOfFrame(point, hatching.frame);
        strokes.push_back(std::move(stroke));
        stroke = {};
    };
    while (!remaining.empty()) {
        struct Pick {
            std::size_t line = 0;
            std::size_t index = 0;
            bool fromStart = true;
            double distance2 = std::numeric_limits<double>::infinity();
        } best;
        const auto consider = [&](std::size_t k) {
            const std::vector<HatchSegment>& segments = hatching.lines[k];
            const double dy = static_cast<double>(hatching.lineY[k] - at.Y);
            const auto position =
                std::lower_bound(segments.begin(), segments.end(), at.X,
                                 [](const HatchSegment& s, cInt x) { return s.x0 < x; });
            const std::size_t p = static_cast<std::size_t>(position - segments.begin());
            for (std::size_t i = p == 0 ? 0 : p - 1; i <= p && i < segments.size(); ++i) {
                for (bool fromStart : {true, false}) {
                    const double dx =
                        static_cast<double>((fromStart ? segments[i].x0 : segments[i].x1) - at.X);
                    if (dx * dx + dy * dy < best.distance2) {
                        best = {k, i, fromStart, dx * dx + dy * dy};
                    }
                }
            }
        };
        const std::size_t start = static_cast<std::size_t>(
            std::lower_bound(hatching.lineY.begin(), hatching.lineY.end(), at.Y) -
            hatching.lineY.begin());
        auto up = remaining.lower_bound(start);
        auto down = up;
        for (;;) {
            const double infinity = std::numeric_limits<double>::infinity();
            const double upDy = up == remaining.end()
                                    ? infinity
                                    : std::abs(static_cast<double>(hatching.lineY[*up] - at.Y));
            const double downDy =
                down == remaining.begin()
                    ? infinity
                    : std::abs(static_cast<double>(hatching.lineY[*std::prev(down)] - at.Y));
            const double nearer = std::min(upDy, downDy);
            if (nearer == infinity || nearer * nearer >= best.distance2) break;
            if (upDy <= downDy) {
                consider(*up++);
            } else {
                consider(*--down);
            }
        }
        std::vector<HatchSegment>& segments = hatching.lines[best.line];
        const HatchSegment segment = segments[best.index];
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(best.index));
        if (segments.empty()) remaining.erase(best.line);
        const cInt y = hatching.lineY[best.line];
        const IntPoint entry{best.fromStart ? segment.x0 : segment.x1, y};
        const IntPoint exit{best.fromStart ? segment.x1 : segment.x0, y};
        const bool adjacent = best.line + 1 == atLine || atLine + 1 == best.line;
        if (stroke.points.empty() || !adjacent ||
            !moveStaysInside(at, entry, hatching.bandEdges[std::min(best.line, atLine)])) {
            flush();
        }
        stroke.points.push_back(entry);
        stroke.points.push_back(exit);
        at = exit;
        atLine = best.line;
    }
    if (!stroke.points.empty()) from = outOfFrame(stroke.points.back(), hatching.frame);
    flush();
}

// How many times the hatch lines along `frame` cross the edge of `deep`, twice the
// pieces they are cut into there, counted edge by edge without clipping them: the
// measure by which a direction is chosen.
double hatchCrossings(const Paths& deep, Frame frame, const Pen& pen) {
    const Paths turned = intoFrame(deep, frame);
    cInt deepLow = std::numeric_limits<cInt>::max();
    cInt deepHigh = std::numeric_limits<cInt>::min();
    for (const Path& path : turned) {
        for (IntPoint point : path) {
            deepLow = std::min(deepLow, point.Y);
            deepHigh = std::max(deepHigh, point.Y);
        }
    }
    const double depth = static_cast<double>(deepHigh - deepLow);
    const double count = std::max(1.0, std::ceil(depth / (kHatchSpacing * pen.width)));
    const double spacing = depth / count;
    if (!(spacing > 0)) return 0;
    // Lines k with low <= deepLow + (k + 0.5) spacing < high.
    const auto linesBelow = [&](cInt y) {
        const double k = std::ceil((static_cast<double>(y - deepLow)) / spacing - 0.5);
        return std::clamp(k, 0.0, count);
    };
    double crossings = 0;
    for (const Path& path : turned) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const cInt a = path[i].Y;
            const cInt b = path[(i + 1) % path.size()].Y;
            crossings += linesBelow(std::max(a, b)) - linesBelow(std::min(a, b));
        }
    }
    return crossings;
}

// Hatches the part of `inset` deeper than the pen's radius, along whichever of a few
// directions cuts the lines into the fewest pieces.
void hatch(const Paths& inset, const Pen& pen, IntPoint& at, std::vector<PaintStroke>& strokes) {
    const Paths deep = offsetArea(inset, -pen.radius, pen);
    if (deep.empty()) return;
    std::vector<double> angles{0, std::numbers::pi / 2};
    double longest = 0;
    double along = 0;
    for (const Path& path : inset) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const IntPoint a = path[i];
            const IntPoint b = path[(i + 1) % path.size()];
            if (squaredDistance(a, b) > longest) {
                longest = squaredDistance(a, b);
                along = std::atan2(static_cast<double>(b.Y - a.Y), static_cast<double>(b.X - a.X));
            }
        }
    }
    along = std::fmod(along + 2 * std::numbers::pi, std::numbers::pi);
    if (std::abs(along) > 1e-9 && std::abs(along - std::numbers::pi / 2) > 1e-9 &&
        std::abs(along - std::numbers::pi) > 1e-9) {
        angles.push_back(along);
    }
    double bestAngle = angles.front();
    double fewest = std::numeric_limits<double>::infinity();
    for (double angle : angles) {
        const double crossings = hatchCrossings(deep, {std::cos(angle), std::sin(angle)}, pen);
        if (crossings < fewest) {
            fewest = crossings;
            bestAngle = angle;
        }
    }
    Hatching best = hatchAlong(inset, deep, {std::cos(bestAngle), std::sin(bestAngle)}, pen);
    orderHatching(best, at, strokes);
}

// The points of an open chain that matter to the pen: those farther than `tolerance`
// from the straight line between their neighbours that remain.
void simplifyChain(const Path& chain, std::size_t first, std::size_t last, double tolerance,
                   Path& kept) {
    double farthest = 0;
    std::size_t index = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        const double d = distanceToSegment(chain[i], chain[first], chain[last]);
        if (d > farthest) {
            farthest = d;
            index = i;
        }
    }
    if (farthest > tolerance) {
        simplifyChain(chain, first, index, tolerance, kept);
        simplifyChain(chain, index, last, tolerance, kept);
    } else {
        kept.push_back(chain[last]);
    }
}

double pathLength(const Path& path) {
    double length = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        length += std::sqrt(squaredDistance(path[i - 1], path[i]));
    }
    return length;
}

// The centre line a contour of a deepest inset stands for: a contour that encloses
// almost nothing is a line gone round on both sides, and the pen goes along it once,
// between its two ends; any other goes round as a loop.
PaintStroke centreLine(const Path& contour, const Pen& pen) {
    double perimeter = std::sqrt(squaredDistance(contour.back(), contour.front()));
    perimeter += pathLength(contour);
    if (contour.size() < 3 || 2 * std::abs(ClipperLib::Area(contour)) <=
                                  2 * (kDeepestMargin + 1) * pen.depthTolerance * perimeter) {
        std::size_t a = 0;
        for (std::size_t i = 0; i < contour.size(); ++i) {
            if (squaredDistance(contour[i], contour[0]) > squaredDistance(contour[a], contour[0])) {
                a = i;
            }
        }
        std::size_t b = a;
        for (std::size_t i = 0; i < contour.size(); ++i) {
            if (squaredDistance(contour[i], contour[a]) > squaredDistance(contour[b], contour[a])) {
                b = i;
            }
        }
        Path one;
        Path other;
        for (std::size_t i = a;; i = (i + 1) % contour.size()) {
            one.push_back(contour[i]);
            if (i == b) break;
        }
        for (std::size_t i = b;; i = (i + 1) % contour.size()) {
            other.push_back(contour[i]);
            if (i == a) break;
        }
        const Path& chain = pathLength(one) >= pathLength(other) ? one : other;
        PaintStroke stroke{{chain.front()}, 0, {}};
        if (chain.size() > 1) {
            simplifyChain(chain, 0, chain.size() - 1, pen.depthTolerance, stroke.points);
        } else {
            stroke.points.push_back(chain.front());
        }
        // The chain ends on a short side of the thin contour, across the line.
        Path& points = stroke.points;
        const double across = 2 * (kDeepestMargin + 1) * pen.depthTolerance;
        if (points.size() > 2 && squaredDistance(points[0], points[1]) <= across * across) {
            points.erase(points.begin());
        }
        const std::size_t n = points.size();
        if (n > 2 && squaredDistance(points[n - 2], points[n - 1]) <= across * across) {
            points.pop_back();
        }
        return stroke;
    }
    PaintStroke loop{contour, 0, {}};
    loop.points.push_back(contour.front());
    return loop;
}

double perimeterOf(const Paths& area) {
    double length = 0;
    for (const Path& path : area) {
        if (!path.empty()) length += std::sqrt(squaredDistance(path.back(), path.front()));
        length += pathLength(path);
    }
    return length;
}

// Strokes along the deepest inset of `piece`: the depth is found to the step of the
// pen's radius halved until it is within the depth tolerance, between none and the
// radius, at which nothing of a part narrower than the pen remains, and the inset taken
// a little shallower, so that it is whole and not broken up by the rounding of its
// points. The step where the inset goes is searched from a guess: an inset's size falls
// by its perimeter for each unit of depth, so it is gone about 2 A / P deeper than the
// deepest inset found so far (just there for a wedge, a spike's point; short of half
// that for a strip), and after three guesses that did not halve the search, it is
// halved. Either way the step found is the one halving alone finds.
std::vector<PaintStroke> deepestInsetStrokes(const Paths& piece, const Pen& pen) {
    double shallow = 0;
    double size = areaSize(piece);
    // Deeper than the piece could hold a disc is nothing, without the offset.
    const double largestRadius = std::sqrt(std::max(0.0, size) / std::numbers::pi);
    Paths inset = pen.radius - 2 > largestRadius ? Paths{} : offsetArea(piece, -pen.radius, pen);
    if (inset.empty()) {
        double step = pen.radius;
        long deep = 1;
        while (step > pen.depthTolerance) {
            step /= 2;
            deep *= 2;
        }
        long known = 0;  // steps of the deepest inset that is left
        double edge = perimeterOf(piece);
        int misses = 0;
        while (deep - known > 1) {
            const long width = deep - known;
            long depth = known + width / 2;
            const bool guessed = misses < kMostMissedGuesses && size > 0 && edge > 0;
            if (guessed) {
                const double guess = std::floor(2 * size / edge / step);
                depth = known + std::clamp(static_cast<long>(std::min(guess, 1e9)), 1L, width - 1);
            }
            const double at = static_cast<double>(depth) * step;
            const Paths tried = at - 2 > largestRadius ? Paths{} : offsetArea(piece, -at, pen);
            if (tried.empty()) {
                deep = depth;
            } else {
                known = depth;
                size = areaSize(tried);
                edge = perimeterOf(tried);
            }
            misses = guessed && 2 * (deep - known) > width ? misses + 1 : 0;
        }
        shallow = static_cast<double>(known) * step;
        inset = shallow > kDeepestMargin * pen.depthTolerance
                    ? offsetArea(piece, -(shallow - kDeepestMargin * pen.depthTolerance), pen)
                    : piece;
    }
    std::vector<PaintStroke> strokes;
    for (const Path& contour : inset) {
        // A hole of so thin an inset lies along its outer contour, which is stroked.
        if (!contour.empty() && ClipperLib::Orientation(contour)) {
            strokes.push_back(centreLine(contour, pen));
        }
    }
    return strokes;
}

// Where a round pen leaves the convex corners of `piece` unexposed deeper than a tenth
// of its width: about each corner vertex, a circle a little wider than the gap
// between the vertex and the pen's circle that touches both edges, r / cos(t / 2) - r
// for a turn t (up to 0.45 r off the bisector at a right angle). The turn is taken
// over half the pen's radius on either side, so that a corner cut into two vertices,
// or rounded in short chords, counts as one.
Paths cornerZones(const Paths& piece, const Pen& pen, double sharpestTurn) {
    Paths zones;
    const double span = pen.radius / 2;
    for (const Path& contour : piece) {
        const std::size_t n = contour.size();
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const IntPoint v = contour[i];
            const IntPoint before = contour[(i + n - 1) % n];
            const IntPoint after = contour[(i + 1) % n];
            if (cross(before, v, after) <= 0) continue;  // concave, or straight on
            std::size_t back = (i + n - 1) % n;
            std::size_t ahead = (i + 1) % n;
            for (std::size_t k = 1; k < n / 2 && squaredDistance(contour[back], v) < span * span;
                 ++k) {
                back = (back + n - 1) % n;
            }
            for (std::size_t k = 1; k < n / 2 && squaredDistance(contour[ahead], v) < span * span;
                 ++k) {
                ahead = (ahead + 1) % n;
            }
            // A contour too small to walk that far has corners of its own size only.
            const bool walked = squaredDistance(contour[back], v) >= span * span &&
                                squaredDistance(contour[ahead], v) >= span * span;
            const IntPoint from = walked ? contour[back] : before;
            const IntPoint to = walked ? contour[ahead] : after;
            const double ux = static_cast<double>(v.X - from.X);
            const double uy = static_cast<double>(v.Y - from.Y);
            const double wx = static_cast<double>(to.X - v.X);
            const double wy = static_cast<double>(to.Y - v.Y);
            const double turn = std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
            if (turn < kCornerTurn || turn > sharpestTurn) continue;
            const double reach = kCornerReach * pen.radius *
                                     (1 / std::cos(std::min(turn, kSharpestCorner) / 2) - 1) +
                                 2 * pen.depthTolerance;
            Path zone;
            for (int k = 0; k < kZoneSides; ++k) {
                const double angle = 2 * std::numbers::pi * k / kZoneSides;
                const double outer = reach / std::cos(std::numbers::pi / kZoneSides);
                zone.push_back({v.X + static_cast<cInt>(std::llround(outer * std::cos(angle))),
                                v.Y + static_cast<cInt>(std::llround(outer * std::sin(angle)))});
            }
            zones.push_back(std::move(zone));
        }
    }
    return zones;
}

// Polygons or edges of a piece found by their boxes: a grid of cells, each listing
// what overlaps it, so that a part looks only at what lies near it.
class BoxIndex {
  public:
    explicit BoxIndex(double cell) : cell_(cell) {}

    void add(const ClipperLib::IntRect& box) {
        const std::size_t item = stamps_.size();
        stamps_.push_back(0);
        forCells(box, [&](long long key) { cells_[key].push_back(item); });
    }

    // Every item whose box overlaps one of `boxes`, once each, in the order added.
    std::vector<std::size_t> near(const std::vector<ClipperLib::IntRect>& boxes) const {
        ++stamp_;
        std::vector<std::size_t> found;
        for (const ClipperLib::IntRect& box : boxes) {
            forCells(box, [&](long long key) {
                const auto cell = cells_.find(key);
                if (cell == cells_.end()) return;
                for (std::size_t item : cell->second) {
                    if (stamps_[item] == stamp_) continue;
                    stamps_[item] = stamp_;
                    found.push_back(item);
                }
            });
        }
        std::sort(found.begin(), found.end());
        return found;
    }

  private:
    template <typename Visit>
    void forCells(const ClipperLib::IntRect& box, Visit&& visit) const {
        const auto column = [&](cInt v) {
            return static_cast<long long>(std::floor(static_cast<double>(v) / cell_));
        };
        for (long long x = column(box.left); x <= column(box.right); ++x) {
            for (long long y = column(box.top); y <= column(box.bottom); ++y)
                visit(x * 0x100000007LL + y);
        }
    }

    double cell_;
    std::unordered_map<long long, std::vector<std::size_t>> cells_;
    mutable std::vector<unsigned> stamps_;  // the last search that found each item
    mutable unsigned stamp_ = 0;
};

ClipperLib::IntRect widened(ClipperLib::IntRect box, double by) {
    const auto grow = static_cast<cInt>(std::ceil(by));
    return {box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
}

// The corners of a piece, where what the pen leaves is let go, and what keeps a part
// that it leaves from being too deep inside the piece to be let go: its edges, within
// a tenth of the pen, and its corners of any turn. Each is indexed, so that a part is
// measured against what lies near it only.
struct Reach {
    Paths corners;      // turns up to kLetGoTurn
    Paths allCorners;   // any turn
    std::vector<std::pair<IntPoint, IntPoint>> edges;
    BoxIndex cornerIndex;
    BoxIndex allCornerIndex;
    BoxIndex edgeIndex;

    explicit Reach(double cell) : cornerIndex(cell), allCornerIndex(cell), edgeIndex(cell) {}
};

Reach reachOf(const Paths& piece, const Pen& pen) {
    Reach reach(4 * pen.width);
    reach.corners = cornerZones(piece, pen, kLetGoTurn);
    reach.allCorners = cornerZones(piece, pen, std::numbers::pi);
    for (const Path& zone : reach.corners)
        reach.cornerIndex.add(areaBounds({zone}));
    for (const Path& zone : reach.allCorners)
        reach.allCornerIndex.add(areaBounds({zone}));
    for (const Path& path : piece) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const IntPoint a = path[i];
            const IntPoint b = path[(i + 1) % path.size()];
            reach.edges.push_back({a, b});
            reach.edgeIndex.add({std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X),
                                 std::max(a.Y, b.Y)});
        }
    }
    return reach;
}

// Whether anything of `area` is left inset by `depth`: not where the area is too small
// to hold a disc of that radius, with two units to spare for the rounding.
bool insetLeft(const Paths& area, double depth, const Pen& pen) {
    if (std::sqrt(std::max(0.0, areaSize(area)) / std::numbers::pi) < depth - 2) return false;
    return !offsetArea(area, -depth, pen).empty();
}

// `area` less the `zones` named by `chosen`, taken a few at a time (where a piece's
// corners crowd together, their union all at once is costly) until no more than
// `least` is left.
Paths lessZones(Paths area, const Paths& zones, const std::vector<std::size_t>& chosen,
                double least) {
    for (std::size_t z = 0; z < chosen.size() && areaSize(area) > least; z += kBandEdges) {
        Paths batch;
        for (std::size_t k = z; k < std::min(chosen.size(), z + kBandEdges); ++k)
            batch.push_back(zones[chosen[k]]);
        area = areaDifference(area, batch);
    }
    return area;
}

// The part of the segment from `a` to `b` inside `box`, if any.
bool cutToBox(IntPoint a, IntPoint b, const ClipperLib::IntRect& box, IntPoint& from,
              IntPoint& to) {
    const double ax = static_cast<double>(a.X);
    const double ay = static_cast<double>(a.Y);
    const double dx = static_cast<double>(b.X - a.X);
    const double dy = static_cast<double>(b.Y - a.Y);
    double low = 0;
    double high = 1;
    // Keeps the stretch of the segment on the inner side of one of the box's sides.
    const auto keep = [&](double toward, double room) {
        if (toward == 0) return room >= 0;
        if (toward < 0) {
            low = std::max(low, room / toward);
        } else {
            high = std::min(high, room / toward);
        }
        return low <= high;
    };
    if (!keep(-dx, ax - static_cast<double>(box.left)) ||
        !keep(dx, static_cast<double>(box.right) - ax) ||
        !keep(-dy, ay - static_cast<double>(box.top)) ||
        !keep(dy, static_cast<double>(box.bottom) - ay))
        return false;
    const auto at = [&](double t) {
        return IntPoint{static_cast<cInt>(std::llround(ax + t * dx)),
                        static_cast<cInt>(std::llround(ay + t * dy))};
    };
    from = low == 0 ? a : at(low);
    to = high == 1 ? b : at(high);
    return true;
}

// What of the piece's `edges` bounds, within a tenth of the pen of them, the part of
// the piece inside `box`: each edge cut to the box, to be widened with square ends,
// and each edge end inside the box as a single point, to be widened as a disc. A point
// in the box nearest to an edge inside it, or to one of its ends there, lies in one of
// these, so inside the box this band is the band of the whole edges; but a long edge
// that only passes by (a spike's, going by its neighbours' points) is a strip of four
// points, not a band with round ends far off.
Paths bandNear(const Reach& reach, const std::vector<std::size_t>& edges,
               const ClipperLib::IntRect& box) {
    Paths band;
    std::vector<IntPoint> ends;
    for (std::size_t edge : edges) {
        const auto [a, b] = reach.edges[edge];
        IntPoint from;
        IntPoint to;
        if (!cutToBox(a, b, box, from, to)) continue;
        if (from != to) band.push_back({from, to});
        for (IntPoint end : {a, b}) {
            if (end.X >= box.left && end.X <= box.right && end.Y >= box.top &&
                end.Y <= box.bottom && std::find(ends.begin(), ends.end(), end) == ends.end()) {
                ends.push_back(end);
                band.push_back({end});
            }
        }
    }
    return band;
}

// The parts of `region`, unexposed, that are exposed along a centre line: those
// thicker than a fifth of the pen out of the piece's corners (a corner sharper than a
// right angle leaves a sliver that thick, and exposing it would expose beyond the
// edges), and those that reach farther than a tenth of the pen inside the piece out of
// its corners. Hairlines that the rounding leaves along exposed edges are dropped
// first, so that they neither count nor tie two parts into one.
// `eroded` is `region` inset by the depth tolerance, when the caller has it already.
std::vector<Paths> narrowParts(const Paths& region, const Reach& reach, const Pen& pen,
                               const Paths* eroded = nullptr) {
    std::vector<Paths> parts;
    const double hairline = pen.depthTolerance;
    const Paths opened =
        offsetArea(eroded != nullptr ? *eroded : offsetArea(region, -hairline, pen), hairline, pen);
    if (opened.empty()) return parts;
    const double least = (kLeastDeepPart * pen.width) * (kLeastDeepPart * pen.width);
    const double erosion = kNarrowErosion * pen.width;
    for (Paths& part : pieces(opened)) {
        // What of the piece lies within a tenth of the pen of the part lies within that
        // of the part's edge: the part's edges' boxes, so widened, find it.
        std::vector<ClipperLib::IntRect> edgeBoxes;
        for (const Path& path : part) {
            for (std::size_t i = 0; i < path.size(); ++i) {
                const IntPoint a = path[i];
                const IntPoint b = path[(i + 1) % path.size()];
                edgeBoxes.push_back(widened({std::min(a.X, b.X), std::min(a.Y, b.Y),
                                             std::max(a.X, b.X), std::max(a.Y, b.Y)},
                                            erosion + 1));
            }
        }
        const Paths outOfCorners =
            lessZones(part, reach.corners, reach.cornerIndex.near(edgeBoxes), 0);
        if (insetLeft(outOfCorners, erosion, pen)) {
            parts.push_back(std::move(part));
            continue;
        }
        // Less what lies in a corner or within a tenth of the pen of the piece's edge,
        // taken a few edges at a time (where many edges crowd together, the band along
        // them all at once is costly) until too little is left to count.
        Paths deep = lessZones(part, reach.allCorners, reach.allCornerIndex.near(edgeBoxes), least);
        // The box: the part's, widened by a tenth of the pen and the rounding of a cut.
        const Paths band = bandNear(reach, reach.edgeIndex.near(edgeBoxes),
                                    widened(areaBounds(part), erosion + 4));
        for (std::size_t e = 0; e < band.size() && areaSize(deep) > least; e += kBandEdges) {
            ClipperLib::ClipperOffset offset(2, pen.arcTolerance);
            for (std::size_t k = e; k < std::min(band.size(), e + kBandEdges); ++k) {
                offset.AddPath(band[k], ClipperLib::jtRound,
                               band[k].size() == 1 ? ClipperLib::etOpenRound
                                                   : ClipperLib::etOpenButt);
            }
            Paths shallow;
            offset.Execute(shallow, erosion);
            deep = areaDifference(deep, shallow);
        }
        if (areaSize(deep) > least) parts.push_back(std::move(part));
    }
    return parts;
}

// Exposes a part narrower than the pen along its centre line, and then what that
// still leaves of it by the same rule, a few times over: a tapering part is covered
// from its thick end on.
std::vector<PaintStroke> narrowPartStrokes(const Paths& part, const Reach& reach, const Pen& pen) {
    std::vector<PaintStroke> strokes = deepestInsetStrokes(part, pen);
    Paths rest = areaDifference(part, footprint(strokes, pen));
    for (int round = 1; round < kCentreLineRounds; ++round) {
        std::vector<PaintStroke> added;
        for (const Paths& piece : narrowParts(rest, reach, pen)) {
            for (PaintStroke& stroke : deepestInsetStrokes(piece, pen)) {
                added.push_back(std::move(stroke));
            }
        }
        if (added.empty()) break;
        rest = areaDifference(rest, footprint(added, pen));
        strokes.insert(strokes.end(), std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
    }
    return strokes;
}

// Appends `pending` to `strokes`, each time the one that starts nearest to the pen: an
// open stroke from either end, a loop from any of its points.
void appendNearestFirst(std::vector<PaintStroke> pending, IntPoint& at,
                        std::vector<PaintStroke>& strokes) {
    std::vector<NearestPoints::Entry> starts;
    for (std::size_t s = 0; s < pending.size(); ++s) {
        const Path& points = pending[s].points;
        const bool loop = points.size() > 2 && points.front() == points.back();
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (loop ? i + 1 == points.size() : i != 0 && i + 1 != points.size()) continue;
            starts.push_back({points[i], s, i});
        }
    }
    NearestPoints nearest(std::move(starts), pending.size());
    for (std::size_t left = pending.size(); left > 0; --left) {
        const NearestPoints::Entry pick = nearest.take(at);
        PaintStroke stroke = std::move(pending[pick.owner]);
        Path& points = stroke.points;
        const bool loop = points.size() > 2 && points.front() == points.back();
        if (loop) {
            points.pop_back();
            std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(pick.index),
                        points.end());
            points.push_back(points.front());
        } else if (pick.index != 0) {
            std::reverse(points.begin(), points.end());
        }
        at = points.back();
        strokes.push_back(std::move(stroke));
    }
}

IntPoint lowestPoint(const Paths& paths) {
    IntPoint lowest{std::numeric_limits<cInt>::max(), std::numeric_limits<cInt>::max()};
    for (const Path& path : paths) {
        for (IntPoint point : path) {
            if (point.Y < lowest.Y || (point.Y == lowest.Y && point.X < lowest.X)) lowest = point;
        }
    }
    return lowest;
}

bool convex(const Path& contour) {
    const std::size_t n = contour.size();
    if (n < 3) return false;
    const bool counterClockwise = ClipperLib::Orientation(contour);
    for (std::size_t i = 0; i < n; ++i) {
        const double turn = cross(contour[i], contour[(i + 1) % n], contour[(i + 2) % n]);
        if (counterClockwise ? turn < 0 : turn > 0) return false;
    }
    return true;
}

bool within(const ClipperLib::IntRect& box, const ClipperLib::IntRect& outer) {
    return box.left >= outer.left && box.right <= outer.right && box.top >= outer.top &&
           box.bottom <= outer.bottom;
}

// What the pen may leave of `piece`, unexposed, as the piece less its inset widened
// again. A convex hole (a round clearance) with nothing else of the piece within four
// radii of it comes back whole from its inset, the hole widened by the radius, widened
// again, but for the rounding of its chords: what is left near it is thinner than the
// depth tolerance. So such holes and their insets are left out, and a pour's thousand
// clearances are not narrowed and cut again for nothing: the pen leaves nothing
// between a hole and its inset's contour, for every point there lies on a disc of the
// pen that keeps off the hole and, by that room, off the rest of the piece.
Paths unexposedOf(const Paths& piece, const Paths& inset, const Pen& pen) {
    std::vector<std::size_t> candidates;
    for (std::size_t c = 0; c < piece.size(); ++c) {
        if (!ClipperLib::Orientation(piece[c]) && convex(piece[c])) candidates.push_back(c);
    }
    if (candidates.empty()) return areaDifference(piece, offsetArea(inset, pen.radius, pen));
    BoxIndex edges(4 * pen.width);
    std::vector<std::size_t> edgeContour;
    for (std::size_t c = 0; c < piece.size(); ++c) {
        const Path& path = piece[c];
        for (std::size_t i = 0; i < path.size(); ++i) {
            const IntPoint a = path[i];
            const IntPoint b = path[(i + 1) % path.size()];
            edges.add({std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X),
                       std::max(a.Y, b.Y)});
            edgeContour.push_back(c);
        }
    }
    const double room = 4 * pen.radius + 4 * pen.depthTolerance;
    // The holes left out, by the box their inset's contour has: the hole's, widened by
    // the radius less at most the rounding of its round corners.
    std::vector<std::size_t> isolated;
    BoxIndex insetBoxes(4 * pen.width);
    const double slack = pen.arcTolerance + 2;
    for (std::size_t c : candidates) {
        const ClipperLib::IntRect box = areaBounds({piece[c]});
        const std::vector<std::size_t> near = edges.near({widened(box, room)});
        if (std::any_of(near.begin(), near.end(),
                        [&](std::size_t edge) { return edgeContour[edge] != c; }))
            continue;
        isolated.push_back(c);
        insetBoxes.add(widened(box, pen.radius + 1));
    }
    std::vector<bool> dropped(piece.size(), false);
    std::vector<bool> insetDropped(inset.size(), false);
    for (std::size_t k = 0; k < inset.size(); ++k) {
        if (ClipperLib::Orientation(inset[k])) continue;
        const ClipperLib::IntRect box = areaBounds({inset[k]});
        for (std::size_t found : insetBoxes.near({box})) {
            const std::size_t c = isolated[found];
            const ClipperLib::IntRect hole = areaBounds({piece[c]});
            if (dropped[c] || !within(box, widened(hole, pen.radius + 1)) ||
                !within(widened(hole, pen.radius - slack), box))
                continue;
            dropped[c] = true;
            insetDropped[k] = true;
            break;
        }
    }
    Paths pieceLeft;
    Paths insetLeft;
    for (std::size_t c = 0; c < piece.size(); ++c) {
        if (!dropped[c]) pieceLeft.push_back(piece[c]);
    }
    for (std::size_t k = 0; k < inset.size(); ++k) {
        if (!insetDropped[k]) insetLeft.push_back(inset[k]);
    }
    return areaDifference(pieceLeft, offsetArea(insetLeft, pen.radius, pen));
}

// Paints one connected piece of the area: boundary loops, hatching, narrow parts.
void paintPiece(const Paths& piece, const Pen& pen, PaintParts parts, IntPoint& at,
                Painting& painting) {
    const Paths inset = offsetArea(piece, -pen.radius, pen);
    if (parts == PaintParts::kReached && inset.empty()) return;
    if (inset.empty() && offsetArea(piece, -kHairline * pen.width, pen).empty()) {
        ++painting.hairlines;
        painting.hairlinesAt.push_back(lowestPoint(piece));
        return;
    }
    if (inset.empty()) {
        ++painting.narrowParts;
        painting.narrowPartsAt.push_back(lowestPoint(piece));
        appendNearestFirst(narrowPartStrokes(piece, reachOf(piece, pen), pen), at,
                           painting.strokes);
        return;
    }
    std::vector<PaintStroke> loops;
    for (const Path& contour : inset) {
        PaintStroke loop{contour, 0, {}};
        loop.points.push_back(contour.front());
        loops.push_back(std::move(loop));
    }
    if (parts != PaintParts::kNarrow) {
        appendNearestFirst(std::move(loops), at, painting.strokes);
        hatch(inset, pen, at, painting.strokes);
    }
    if (parts == PaintParts::kReached) return;

    // What the pen reaches is the inset widened by its radius; of the rest, what is
    // thicker than a fifth of the pen, or deep inside the piece, is a part narrower
    // than the pen.
    const Paths unexposed = unexposedOf(piece, inset, pen);
    const Paths eroded = offsetArea(unexposed, -pen.depthTolerance, pen);
    if (eroded.empty()) return;
    const Reach reach = reachOf(piece, pen);
    std::vector<PaintStroke> narrow;
    for (const Paths& part : narrowParts(unexposed, reach, pen, &eroded)) {
        ++painting.narrowParts;
        painting.narrowPartsAt.push_back(lowestPoint(part));
        for (PaintStroke& stroke : narrowPartStrokes(part, reach, pen)) {
            narrow.push_back(std::move(stroke));
        }
    }
    appendNearestFirst(std::move(narrow), at, painting.strokes);
}

// Paints the pieces of `area` nearest first from the pen.
void paintPieces(const Area& area, const Pen& pen, PaintParts parts, IntPoint& at,
                 Painting& painting) {
    std::vector<Paths> remaining = pieces(area);
    std::vector<NearestPoints::Entry> outlines;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        for (IntPoint point : remaining[i].front())
            outlines.push_back({point, i, 0});
    }
    NearestPoints nearest(std::move(outlines), remaining.size());
    for (std::size_t left = remaining.size(); left > 0; --left) {
        const Paths piece = std::move(remaining[nearest.take(at).owner]);
        paintPiece(piece, pen, parts, at, painting);
    }
}

void checkRange(const Area& area) {
    for (const Path& path : area) {
        for (IntPoint point : path) {
            if (std::abs(static_cast<double>(point.X)) > kCoordinateLimit ||
                std::abs(static_cast<double>(point.Y)) > kCoordinateLimit) {
                throw std::runtime_error("area out of range for painting: a point at " +
                                         std::to_string(point.X) + ", " + std::to_string(point.Y));
            }
        }
    }
}

}  // namespace

Painting paintArea(const Area& area, double paintWidth, PaintParts parts) {
    if (!(paintWidth >= 1)) {
        throw std::invalid_argument("paint width must be at least a tenth of a mil");
    }
    if (paintWidth * kAreaUnitsPerTenthMil > kCoordinateLimit) {
        throw std::runtime_error("area out of range for painting: a paint width of " +
                                 std::to_string(paintWidth));
    }
    checkRange(area);
    Pen pen;
    pen.width = paintWidth * kAreaUnitsPerTenthMil;
    pen.radius = pen.width / 2;
    pen.arcTolerance = std::max(0.25, pen.radius / 500);
    pen.depthTolerance = std::max(2.0, pen.width / 200);
    Painting painting;
    try {
        IntPoint at{0, 0};
        paintPieces(area, pen, parts, at, painting);
    } catch (const ClipperLib::clipperException& error) {
        throw std::runtime_error(std::string("area out of range for painting: ") + error.what());
    }
    return painting;
}
