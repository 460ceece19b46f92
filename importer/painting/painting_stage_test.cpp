#include "importer/painting/painting_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/conversion_fixture.h"

namespace {

// Inch, format 2.4: D10 a 100 mil square, D11 a 20 mil circle. The paint aperture is
// 5 mil; the flat file numbers D-codes in order of first use.
const std::string kHead = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10R,0.1X0.1*%\n%ADD11C,0.02*%\n";

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// How many blocks of the flat file end with `ending`.
int blocksEndingWith(const std::string& flat, const std::string& ending) {
    int count = 0;
    for (std::size_t at = flat.find(ending); at != std::string::npos;
         at = flat.find(ending, at + 1))
        ++count;
    return count;
}

TEST(PaintingStageTest, AClearObjectCutsOnlyTheDarkOnesBeforeItThatItTouches) {
    // Two squares; a clear circle on the first; a dark circle on the same spot after it.
    const Converted converted =
        convertText(kHead + "D10*X0Y0D03*X5000Y0D03*%LPC*%D11*X0Y0D03*%LPD*%X0Y0D03*M02*");
    ASSERT_EQ(converted.error, "");
    // The square far from the clear circle and the later dark circle stay flashes; the
    // cut square is painted instead, at the end of the file.
    EXPECT_TRUE(has(converted.flat, "D10*\nX5000Y0D03*\nD11*\nX0Y0D03*\nD12*\n"))
        << converted.flat;
    EXPECT_FALSE(has(converted.flat, "X0Y0D03*\nX5000Y0D03*")) << converted.flat;
    EXPECT_TRUE(has(converted.list, "# painted with D12 (5 mil): ")) << converted.list;
    EXPECT_TRUE(has(converted.list, " strokes, 1 areas, 1 of them cut by clear objects\n"))
        << converted.list;
    EXPECT_TRUE(has(converted.list,
                    "# objects of clear polarity: 1, taken away from the dark "
                    "ones before them\n"));
    // The painted square's strokes keep inside it (and around the hole, outside the circle).
    EXPECT_EQ(blocksEndingWith(converted.flat, "D03*"), 2);
}

TEST(PaintingStageTest, AClearObjectBeforeADarkOneLeavesItAsItIs) {
    const Converted converted = convertText(kHead + "%LPC*%D11*X0Y0D03*%LPD*%D10*X0Y0D03*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(converted.flat, "D10*\nX0Y0D03*\nM02*\n");
    EXPECT_FALSE(has(converted.list, "# painted"));
}

TEST(PaintingStageTest, AStartAgainGivesEachWarningOnceAndCountsItOnce) {
    // Two sequence numbers before the clear object, one after: the conversion starts
    // again at the clear object, and the warning is still given once, with 2 more.
    const Converted converted =
        convertText(kHead + "N1D10*X0Y0D03*N2D10*%LPC*%D11*X0Y0D03*%LPD*%N3D10*M02*");
    ASSERT_EQ(converted.error, "");
    const std::string& w = converted.warnings;
    EXPECT_NE(w.find("warning: a sequence number"), std::string::npos) << w;
    EXPECT_EQ(w.find("warning: a sequence number"), w.rfind("warning: a sequence number")) << w;
    EXPECT_TRUE(has(w, "warning: 2 more like the one here")) << w;
}

TEST(PaintingStageTest, ARegionIsPaintedAndNothingElseOfItIsWritten) {
    const Converted converted =
        convertText(kHead + "G36*X0Y0D02*G01X1000Y0D01*X1000Y1000D01*X0Y1000D01*X0Y0D01*G37*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_TRUE(has(converted.list, "# regions: 1, painted\n")) << converted.list;
    EXPECT_TRUE(has(converted.list, " strokes, 1 areas\n")) << converted.list;
    EXPECT_EQ(blocksEndingWith(converted.flat, "D03*"), 0);
    // Every stroke keeps half the paint aperture (25 tenths) inside the 1000 square.
    for (std::size_t at = converted.flat.find('X'); at != std::string::npos;
         at = converted.flat.find('X', at + 1)) {
        const long x = std::stol(converted.flat.substr(at + 1));
        const long y = std::stol(converted.flat.substr(converted.flat.find('Y', at) + 1));
        EXPECT_GE(x, 25);
        EXPECT_LE(x, 975);
        EXPECT_GE(y, 25);
        EXPECT_LE(y, 975);
    }
}

TEST(PaintingStageTest, ANegativeImageIsTheDarkBoxLessItsObjects) {
    // In a negative image the dark circle is clear film in the painted box, and the
    // clear one, which nothing after it cuts, is a flash.
    const Converted converted =
        convertText("%IPNEG*%" + kHead + "D11*X0Y0D03*%LPC*%X5000Y5000D03*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_EQ(blocksEndingWith(converted.flat, "D03*"), 1) << converted.flat;
    // The flash first, the painting held back to the end.
    EXPECT_TRUE(has(converted.flat, "D10*\nX5000Y5000D03*\nD11*\n")) << converted.flat;
    EXPECT_FALSE(has(converted.flat, "X0Y0D03*")) << converted.flat;
    EXPECT_TRUE(has(converted.list, " strokes, 1 areas\n")) << converted.list;
    EXPECT_TRUE(has(converted.list, "# the source is a negative image")) << converted.list;
}

TEST(PaintingStageTest, APaintedApertureIsListedWithoutACodeOfItsOwn) {
    const Converted converted = convertText(kHead + "%ADD13P,0.1X6X30*%D13*X0Y0D03*M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_TRUE(has(converted.list, "# painted: D13 P 100 100 0 6 30 1 0\n")) << converted.list;
    EXPECT_EQ(listRows(converted.list).substr(0, 18), "D10 - C 5 5 0 - - ");
}

}  // namespace

namespace {

TEST(PaintingStageTest, PaintingBeyondItsBoundIsAnError) {
    // An inch square takes some 250 hatch lines of the 5 mil paint aperture.
    ConversionSettings settings;
    settings.limits.paintStrokes = 100;
    const Converted converted = convertText(
        kHead + "G36*X0Y0D02*G01X10000Y0D01*X10000Y10000D01*X0Y10000D01*X0Y0D01*G37*M02*",
        settings);
    EXPECT_EQ(converted.error,
              "kxd: t.gbr:5:64: error: painting this would take more than 100 strokes of the "
              "paint aperture: choose a wider one (--paint-width)");
}

// The flat file's film, sampled every mil over `window` (tenths of a mil), the samples
// off the whole tenths where the image's edges lie: a stroke (straight or along an arc)
// or flash of a round aperture exposes what its circle passes over, a flash of a
// rectangular one its rectangle. The apertures' sizes are the aperture list's.
struct FlatFilm {
    static constexpr double kStep = 10;
    Box window;
    int columns = 0, rows = 0;
    std::vector<char> exposed;
    std::string fault;  // a block the film does not know, or an aperture not listed

    Point sample(int column, int row) const {
        return {window.minX + 3.7 + column * kStep, window.minY + 2.9 + row * kStep};
    }
};

struct ListedAperture {
    char shape = 'C';
    double x = 0, y = 0;  // tenths of a mil
};

std::map<int, ListedAperture> listedApertures(const std::string& list) {
    std::map<int, ListedAperture> apertures;
    std::istringstream rows(listRows(list));
    for (std::string line; std::getline(rows, line);) {
        std::istringstream fields(line);
        std::string code, source, shape;
        double x = 0, y = 0;
        fields >> code >> source >> shape >> x >> y;
        apertures[std::stoi(code.substr(1))] = {shape[0], x * 10, y * 10};
    }
    return apertures;
}

double distanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The strokes of the flat file (a flash as a stroke of no length), each as its ends in
// order and, for an arc, 1 and its centre (else three zeros), taken from where the copy
// at `origin` lies and sorted.
using Strokes = std::vector<std::array<long, 7>>;
std::map<std::pair<long, long>, Strokes> strokesByCopy(const std::string& flat, long step) {
    std::map<std::pair<long, long>, Strokes> copies;
    long x = 0, y = 0;
    std::istringstream blocks(flat);
    for (std::string block; std::getline(blocks, block);) {
        const std::size_t atX = block.find('X');
        const std::size_t atD = block.find('D');
        if (atX == std::string::npos || atD == std::string::npos) continue;
        const long toX = std::stol(block.substr(atX + 1));
        const long toY = std::stol(block.substr(block.find('Y') + 1));
        const int d = std::stoi(block.substr(atD + 1));
        if (d == 1 || d == 3) {
            const long fromX = d == 3 ? toX : x, fromY = d == 3 ? toY : y;
            const long cx = std::min(fromX, toX) / step * step;
            const long cy = std::min(fromY, toY) / step * step;
            const std::size_t atI = block.find('I');
            const bool arc = atI != std::string::npos;
            const long i = arc ? std::stol(block.substr(atI + 1)) : 0;
            const long j = arc ? std::stol(block.substr(block.find('J') + 1)) : 0;
            copies[{cx, cy}].push_back({fromX - cx, fromY - cy, toX - cx, toY - cy, arc ? 1 : 0,
                                        arc ? fromX + i - cx : 0, arc ? fromY + j - cy : 0});
        }
        x = toX;
        y = toY;
    }
    for (auto& [copy, strokes] : copies)
        std::sort(strokes.begin(), strokes.end());
    return copies;
}

// A pentagon of 20 by 25 mil at the origin, stepped 3 by 2 times 50 mil apart.
const std::string kSteppedRegion =
    "%SRX3Y2I0.05J0.05*%G36*X0Y0D02*G01X200Y0D01*X200Y150D01*X100Y250D01*X0Y150D01*X0Y0D01*"
    "G37*%SR*%";

TEST(PaintingStageTest, ARepeatedRegionIsPaintedAtEveryCopyAsAtTheFirst) {
    const Converted converted = convertText(kHead + kSteppedRegion + "M02*");
    ASSERT_EQ(converted.error, "");
    EXPECT_TRUE(has(converted.list, " strokes, 6 areas\n")) << converted.list;
    const auto copies = strokesByCopy(converted.flat, 500);
    ASSERT_EQ(copies.size(), 6u) << converted.flat;
    const Strokes& first = copies.begin()->second;
    EXPECT_GT(first.size(), 3u);
    for (const auto& [copy, strokes] : copies) {
        EXPECT_EQ(strokes, first) << copy.first << "," << copy.second;
        // Half the paint aperture inside the pentagon's box.
        for (const std::array<long, 7>& s : strokes) {
            EXPECT_GE(std::min(s[0], s[2]), 25);
            EXPECT_LE(std::max(s[0], s[2]), 175);
            EXPECT_LE(std::max(s[1], s[3]), 225);
        }
    }
}

TEST(PaintingStageTest, ARepeatedRegionThatAClearObjectCutsIsPaintedAsCut) {
    // A clear 8 mil circle in the copy at 50,0 mil takes a hole out of its middle.
    const Converted converted =
        convertText(kHead + "%ADD12C,0.008*%" + kSteppedRegion + "%LPC*%D12*X600Y100D03*M02*");
    ASSERT_EQ(converted.error, "");
    const auto copies = strokesByCopy(converted.flat, 500);
    ASSERT_EQ(copies.size(), 6u) << converted.flat;
    const Strokes& first = copies.at({0, 0});
    for (const auto& [copy, strokes] : copies) {
        if (copy == std::pair<long, long>{500, 0}) {
            EXPECT_NE(strokes, first);
            // No stroke passes within the circle's radius and half the paint aperture (but
            // for the rounding of the hole's chords and the flat file's tenths).
            for (const std::array<long, 7>& s : strokes) {
                // An arc keeps at least this far off the point as the circle it lies on.
                const double off =
                    s[4] == 1 ? std::fabs(std::hypot(100.0 - s[5], 100.0 - s[6]) -
                                          std::hypot(static_cast<double>(s[0] - s[5]),
                                                     static_cast<double>(s[1] - s[6])))
                              : distanceToSegment(
                                    {100, 100},
                                    {static_cast<double>(s[0]), static_cast<double>(s[1])},
                                    {static_cast<double>(s[2]), static_cast<double>(s[3])});
                EXPECT_GE(off, 40 + 25 - 1) << s[0] << "," << s[1] << " " << s[2] << "," << s[3];
            }
        } else {
            EXPECT_EQ(strokes, first) << copy.first << "," << copy.second;
        }
    }
}

TEST(PaintingStageTest, ARepeatedStrokeOfASquareIsPaintedAtEveryCopyAsAtTheFirst) {
    // At three places an inch apart, a track of the 100 mil square and a quarter arc of
    // 300 mil radius stroked with it: the same areas at each, painted the same.
    std::string gerber = kHead + "D10*G75*";
    for (int copy = 0; copy < 3; ++copy) {
        const int x = copy * 10000;
        gerber += "G01X" + std::to_string(x + 3000) + "Y3000D02*X" + std::to_string(x + 5000) +
                  "Y4000D01*";
        gerber += "X" + std::to_string(x + 6000) + "Y1000D02*G03X" + std::to_string(x + 3000) +
                  "Y4000I-3000J0D01*";
    }
    const Converted converted = convertText(gerber + "M02*");
    ASSERT_EQ(converted.error, "");
    const auto copies = strokesByCopy(converted.flat, 10000);
    ASSERT_EQ(copies.size(), 3u) << converted.flat;
    const Strokes& first = copies.begin()->second;
    EXPECT_GT(first.size(), 10u);
    for (const auto& [copy, strokes] : copies) {
        EXPECT_EQ(strokes, first) << copy.first << "," << copy.second;
        // Half the paint aperture inside the square's sweep, its box 250 to 650 mil.
        for (const std::array<long, 7>& s : strokes) {
            EXPECT_GE(std::min(s[0], s[2]), 2525);
            EXPECT_LE(std::max(s[0], s[2]), 6475);
        }
    }
}

TEST(PaintingStageTest, RegionsOfOtherShapesAreNotTakenForOneAnother) {
    // Six squares of sides 10 to 60 mil, each twice, 100 mil apart: more shapes than the
    // paintings kept, in turn, each painted as its own.
    std::string gerber = kHead;
    for (int round = 0; round < 2; ++round) {
        for (int n = 1; n <= 6; ++n) {
            const int x = (round * 6 + n) * 1000, side = n * 100;
            gerber += "G36*X" + std::to_string(x) + "Y0D02*G01X" + std::to_string(x + side) +
                      "Y0D01*Y" + std::to_string(side) + "D01*X" + std::to_string(x) +
                      "D01*Y0D01*G37*";
        }
    }
    const Converted converted = convertText(gerber + "M02*");
    ASSERT_EQ(converted.error, "");
    const auto copies = strokesByCopy(converted.flat, 1000);
    ASSERT_EQ(copies.size(), 12u) << converted.flat;
    for (int n = 1; n <= 6; ++n) {
        const Strokes& first = copies.at({n * 1000, 0});
        const Strokes& second = copies.at({(6 + n) * 1000, 0});
        EXPECT_EQ(first, second) << n;
        for (const std::array<long, 7>& s : first) {
            EXPECT_LE(std::max(s[0], s[2]), n * 100 - 25) << n;
            EXPECT_LE(std::max(s[1], s[3]), n * 100 - 25) << n;
        }
    }
}

FlatFilm exposeFlat(const Converted& converted, Box window) {
    FlatFilm film;
    film.window = window;
    film.columns = static_cast<int>((window.maxX - window.minX) / FlatFilm::kStep);
    film.rows = static_cast<int>((window.maxY - window.minY) / FlatFilm::kStep);
    film.exposed.assign(static_cast<std::size_t>(film.columns * film.rows), 0);
    const std::map<int, ListedAperture> apertures = listedApertures(converted.list);
    const auto column = [&](double x) {
        return static_cast<int>(std::floor((x - window.minX) / FlatFilm::kStep));
    };
    const auto row = [&](double y) {
        return static_cast<int>(std::floor((y - window.minY) / FlatFilm::kStep));
    };
    // Every sample within reach of the two points, for which `inside` holds.
    const auto mark = [&](Point a, Point b, double reach,
                          const std::function<bool(Point)>& inside) {
        const int c0 = std::max(0, column(std::min(a.x, b.x) - reach) - 1);
        const int c1 = std::min(film.columns - 1, column(std::max(a.x, b.x) + reach) + 1);
        const int r0 = std::max(0, row(std::min(a.y, b.y) - reach) - 1);
        const int r1 = std::min(film.rows - 1, row(std::max(a.y, b.y) + reach) + 1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                if (inside(film.sample(c, r)))
                    film.exposed[static_cast<std::size_t>(r * film.columns + c)] = 1;
            }
        }
    };
    ListedAperture aperture;
    bool selected = false;
    int turn = 1;  // G01, G02 clockwise, G03 counter-clockwise
    Point at;
    std::istringstream blocks(converted.flat);
    for (std::string block; std::getline(blocks, block);) {
        if (block == "M02*" || block == "G75*") continue;
        if (block.size() < 4 || block.back() != '*') {
            film.fault = "block " + block;
            break;
        }
        if (block[0] == 'D') {
            const auto found = apertures.find(std::stoi(block.substr(1)));
            if (found == apertures.end()) {
                film.fault = "no aperture " + block + " in the list";
                break;
            }
            aperture = found->second;
            selected = true;
            continue;
        }
        for (const char* mode : {"G01", "G02", "G03"}) {
            if (block.rfind(mode, 0) != 0) continue;
            turn = mode[2] - '0';
            block.erase(0, 3);
        }
        long x = 0, y = 0, i = 0, j = 0;
        int d = 0;
        char end = 0;
        const bool arc =
            std::sscanf(block.c_str(), "X%ldY%ldI%ldJ%ldD%2d%c", &x, &y, &i, &j, &d, &end) == 6;
        if (!arc) {
            if (std::sscanf(block.c_str(), "X%ldY%ldD%2d%c", &x, &y, &d, &end) != 4) end = 0;
        }
        const bool straight = !arc && (turn == 1 || d != 1);
        if (end != '*' || !selected || (arc && (turn == 1 || d != 1)) || (!arc && !straight)) {
            film.fault = "block " + block;
            break;
        }
        const Point to{static_cast<double>(x), static_cast<double>(y)};
        const double radius = aperture.x / 2;
        if (d == 1 || (d == 3 && aperture.shape == 'C')) {
            if (aperture.shape != 'C') {
                film.fault = "a stroke of a rectangle: " + block;
                break;
            }
            // An arc (multi-quadrant, the centre at I, J from where it starts) as chords of
            // a degree at most; a full circle ends where it began.
            std::vector<Point> path{d == 1 ? at : to};
            if (arc) {
                const Point centre{at.x + static_cast<double>(i), at.y + static_cast<double>(j)};
                const double start = std::atan2(at.y - centre.y, at.x - centre.x);
                double sweep = std::atan2(to.y - centre.y, to.x - centre.x) - start;
                if (turn == 2) sweep = -sweep;
                while (sweep <= 1e-12)
                    sweep += 2 * std::numbers::pi;
                const double arcRadius = std::hypot(at.x - centre.x, at.y - centre.y);
                const int steps = static_cast<int>(std::ceil(sweep / (std::numbers::pi / 180)));
                for (int k = 1; k <= steps; ++k) {
                    const double angle = start + (turn == 2 ? -1 : 1) * sweep * k / steps;
                    path.push_back({centre.x + arcRadius * std::cos(angle),
                                    centre.y + arcRadius * std::sin(angle)});
                }
            }
            path.push_back(to);
            for (std::size_t n = 1; n < path.size(); ++n) {
                const Point from = path[n - 1];
                const Point next = path[n];
                mark(from, next, radius,
                     [&](Point p) { return distanceToSegment(p, from, next) <= radius; });
            }
        } else if (d == 3 && aperture.shape == 'R') {
            mark(to, to, std::max(aperture.x, aperture.y) / 2, [&](Point p) {
                return std::fabs(p.x - to.x) <= aperture.x / 2 &&
                       std::fabs(p.y - to.y) <= aperture.y / 2;
            });
        } else if (d != 2) {
            film.fault = "block " + block;
            break;
        }
        at = to;
    }
    return film;
}

bool inCircle(Point p, Point centre, double radius) {
    return std::hypot(p.x - centre.x, p.y - centre.y) <= radius;
}

bool inBox(Point p, Box box) {
    return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

std::string milsAt(Point p) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f, %.2f", p.x / 10, p.y / 10);
    return text;
}

struct FilmCase {
    const char* name;
    std::string gerber;
    Box window;  // tenths of a mil, with room round what is exposed
    std::function<bool(Point)> exposed;
};

void PrintTo(const FilmCase& c, std::ostream* out) {
    *out << c.name;
}

class PaintedFilmTest : public testing::TestWithParam<FilmCase> {};

// Away from every edge of what the film should show, by more than the paint aperture
// leaves unexposed in a corner and the rounding of round shapes into polygons (1.5 mil),
// the film is exposed where it should be and clear where it should be.
TEST_P(PaintedFilmTest, ExposesWhatTheImageShows) {
    const FilmCase& c = GetParam();
    const Converted converted = convertText(c.gerber);
    ASSERT_EQ(converted.error, "");
    const FlatFilm film = exposeFlat(converted, c.window);
    ASSERT_EQ(film.fault, "") << converted.flat;
    constexpr double kMargin = 15;
    int missed = 0, spilled = 0, judged = 0;
    std::string firstMissed, firstSpilled;
    for (int row = 0; row < film.rows; ++row) {
        for (int column = 0; column < film.columns; ++column) {
            const Point p = film.sample(column, row);
            const bool expected = c.exposed(p);
            bool deep = true;
            for (const double dx : {-kMargin, 0.0, kMargin}) {
                for (const double dy : {-kMargin, 0.0, kMargin})
                    deep = deep && c.exposed({p.x + dx, p.y + dy}) == expected;
            }
            if (!deep) continue;
            ++judged;
            const bool exposed =
                film.exposed[static_cast<std::size_t>(row * film.columns + column)];
            if (expected && !exposed && missed++ == 0) firstMissed = milsAt(p);
            if (!expected && exposed && spilled++ == 0) firstSpilled = milsAt(p);
        }
    }
    EXPECT_GT(judged, film.rows * film.columns / 2);
    EXPECT_EQ(missed, 0) << "first left clear at " << firstMissed << " mil";
    EXPECT_EQ(spilled, 0) << "first exposed in error at " << firstSpilled << " mil";
}

const Box kPad{-500, -500, 500, 500};  // D10 flashed at 0,0

INSTANTIATE_TEST_SUITE_P(
    Images, PaintedFilmTest,
    testing::Values(
        // The image's extent is -500 to 3100 by -500 to 500; the dark box reaches 0.1 inch
        // past it. The square and the round pad are clear film in it; the clear object
        // after them exposes its circle, over the square's edge.
        FilmCase{"NegativeImage",
                 "%IPNEG*%" + kHead + "D10*X0Y0D03*D11*X3000Y0D03*%LPC*%X500Y0D03*M02*",
                 {-2000, -2000, 4600, 2000},
                 [](Point p) {
                     return (inBox(p, {-1500, -1500, 4100, 1500}) && !inBox(p, kPad) &&
                             !inCircle(p, {3000, 0}, 100)) ||
                            inCircle(p, {500, 0}, 100);
                 }},
        // The clear circle off the square's centre takes a hole out of it; the dark
        // circle after it exposes part of the hole again.
        FilmCase{"ClearObjectCutsTheSquare",
                 kHead + "D10*X0Y0D03*%LPC*%D11*X300Y200D03*%LPD*%X350Y150D03*M02*",
                 {-1000, -1000, 1000, 1000},
                 [](Point p) {
                     return (inBox(p, kPad) && !inCircle(p, {300, 200}, 100)) ||
                            inCircle(p, {350, 150}, 100);
                 }},
        // A ring painted once and put at each of its flash points.
        FilmCase{"MacroFlashedAwayFromZero",
                 kHead + "%AMDONUT*1,1,$1,0,0*1,0,$2,0,0*%%ADD12DONUT,0.1X0.05*%D12*X3000Y1000D03*"
                         "X-2000Y500D03*M02*",
                 {-3000, -500, 4000, 2000},
                 [](Point p) {
                     for (const Point centre : {Point{3000, 1000}, Point{-2000, 500}}) {
                         if (inCircle(p, centre, 500) && !inCircle(p, centre, 250)) return true;
                     }
                     return false;
                 }},
        // The clear circle takes a hole out of the region before it; the square after it
        // covers the hole's right half again.
        FilmCase{"ClearObjectBetweenARegionAndAPad",
                 kHead + "G36*X0Y0D02*G01X2000Y0D01*X2000Y1000D01*X0Y1000D01*X0Y0D01*G37*"
                         "%LPC*%D11*X500Y500D03*%LPD*%D10*X1000Y500D03*M02*",
                 {-500, -500, 2500, 1500},
                 [](Point p) {
                     return (inBox(p, {0, 0, 2000, 1000}) && !inCircle(p, {500, 500}, 100)) ||
                            inBox(p, {500, 0, 1500, 1000});
                 }},
        // An aperture block flashed with clear polarity: its dark circle takes a hole out
        // of the square, its clear one exposes a pad beside it.
        FilmCase{"ApertureBlockFlashedClear",
                 kHead + "%ABD20*%D11*X300Y200D03*%LPC*%X-700Y0D03*%LPD*%%AB*%D10*X0Y0D03*%LPC*%"
                         "D20*X0Y0D03*M02*",
                 {-1500, -1000, 1000, 1000},
                 [](Point p) {
                     return (inBox(p, kPad) && !inCircle(p, {300, 200}, 100)) ||
                            inCircle(p, {-700, 0}, 100);
                 }}),
    [](const testing::TestParamInfo<FilmCase>& info) { return std::string(info.param.name); });

// A bend's arc from where the move starts to where it ends, in its turn: a full circle
// when it ends where it began.
TEST(PaintingStageTest, ABendSweepsFromItsStartToItsEndInItsTurn) {
    struct Case {
        Point from, to;
        bool clockwise;
        double sweep;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {{10, 0}, {0, 10}, false, pi / 2},  {{10, 0}, {0, 10}, true, 1.5 * pi},
        {{0, 10}, {10, 0}, true, pi / 2},   {{10, 0}, {-10, 0}, false, pi},
        {{10, 0}, {10, 0}, false, 2 * pi},  {{10, 0}, {10, 0}, true, 2 * pi},
        {{0, -10}, {10, 0}, false, pi / 2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(painting_steps::bendSweep(c.from, c.to, {0, 0}, c.clockwise), c.sweep, 1e-12)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y
            << (c.clockwise ? " clockwise" : "");
    }
}

}  // namespace
