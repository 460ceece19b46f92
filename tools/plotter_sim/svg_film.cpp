/*
 * Turns a stream of exposures into SVG pictures, a new one when a plot file starts on an exposed
 * sheet. start() opens a temporary body file, draw() adds markup to it, and finish() puts a header
 * in front once the exposed area and the costs are known. Repeated flashes at one spot wait in the
 * pending fields and are written as one element when something else is drawn or the sheet ends.
 * With an empty path `out` stays null, which turns drawing and finishing into no-ops.
 */
#include "tools/plotter_sim/svg_film.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "plot/kpx_tables.h"
#include "tools/plotter_sim/system_failure.h"

namespace plotter_sim {
namespace {

// A number for the SVG text: at most `decimals` decimals, no trailing zeros.
std::string svgNumber(double value, int decimals = 2) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    // `decimals` must be at least 1: the point is what stops this loop, or 100 would lose its own
    // zeros. 100.00 becomes "100." here and "100" below.
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result == "-0" ? "0" : result;
}

// Makes text fit for element content. Quotes pass unchanged, so the result does not suit an
// attribute value.
std::string xmlText(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        if (c == '&') {
            text += "&amp;";
        } else if (c == '<') {
            text += "&lt;";
        } else if (c == '>') {
            text += "&gt;";
        } else if (c < 32 || c > 126) {
            text += '?';  // the film's character set is ASCII; XML takes no control bytes
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// Stroke width on the film, in plotter units, for an aperture class the wheel does
// not name (0: none chosen yet, a hairline).
double apertureWidth(int apertureClass) {
    return apertureClass <= 0 ? 4 : 10.0 * apertureClass;
}

// 40 plotter units to the mm, 0.0254 mm to the mil.
constexpr double kUnitsPerMil = 40 * 0.0254;

double cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The outline, anticlockwise, of the smallest convex area holding `points`.
std::vector<Point> convexHull(std::vector<Point> points) {
    // Sorted by x and then y, the points give one half of the outline when walked forwards and the
    // other when walked backwards. `points` must not be empty, since each pass ends by removing a
    // point it has added.
    std::sort(points.begin(), points.end(),
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Point> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t start = hull.size();
        for (const Point& p : points) {
            // Drops the last corner unless it makes a left turn; <= also removes duplicates and
            // points along a straight edge. In a unit square (0, 1) is pushed after (0, 0) and
            // dropped when (1, 0) comes. `start` protects the first half from the second pass.
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();  // the first point of the other half
        std::reverse(points.begin(), points.end());
    }
    return hull;
}

}  // namespace

SvgFilm::SvgFilm(std::string path, const Wheel& wheel, long baud)
    : path(path), firstPath(std::move(path)), wheel(wheel), baud(baud) {}

// Adds to the costs of the current sheet. The session calls this after draw(), so a piece of input
// that starts a new sheet is counted whole on the new one, because nextSheet() has already cleared
// `cost`.
void SvgFilm::received(std::size_t count, std::chrono::steady_clock::time_point at) {
    countBytes(cost, count, at);
}

// The wheel's square or rectangular aperture of the class; none for a round one or a
// class the wheel does not name.
const WheelAperture* SvgFilm::rectangular(int apertureClass) const {
    if (apertureClass < 1 || apertureClass >= static_cast<int>(wheel.size())) return nullptr;
    const WheelAperture& aperture = wheel[static_cast<std::size_t>(apertureClass)];
    const bool isRectangle =
        aperture.shape == WheelShape::kSquare || aperture.shape == WheelShape::kRectangle;
    return isRectangle ? &aperture : nullptr;
}

// A round aperture's diameter; for a class the wheel does not name, its width by class.
double SvgFilm::strokeWidth(int apertureClass) const {
    if (apertureClass >= 1 && apertureClass < static_cast<int>(wheel.size())) {
        const WheelAperture& aperture = wheel[static_cast<std::size_t>(apertureClass)];
        // A round aperture of 50 mils gives 50 * 1.016 = 50.8 units. A square or rectangle would
        // fall through to the width by class, so callers ask rectangular() first.
        if (aperture.shape == WheelShape::kRound) return aperture.xSize * kUnitsPerMil;
    }
    return apertureWidth(apertureClass);
}

// What the rectangle exposes as its centre passes through `points` in straight lines
// (one point: a flash of it): for each line the area the rectangle sweeps, the convex
// outline of its corners at both ends. The outlines all run anticlockwise, so the
// picture's fill covers where they overlap once.
void SvgFilm::drawThroughRectangle(const char* kind, const std::vector<Point>& points,
                                   const WheelAperture& aperture) {
    const double halfX = aperture.xSize * kUnitsPerMil / 2;
    const double halfY = aperture.ySize * kUnitsPerMil / 2;
    std::string d;
    // Two points make one line; a single point makes one as well, its end clamped to its start
    // below, so that the hull is the rectangle itself.
    const std::size_t lines = points.size() > 1 ? points.size() - 1 : points.size();
    for (std::size_t k = 0; k < lines; ++k) {
        const Point from = points[k];
        const Point to = points[std::min(k + 1, points.size() - 1)];
        std::vector<Point> corners;
        // The rectangle keeps its sides along the axes whatever the direction of travel. For one
        // of 100 by 40 mils going from (0, 0) to (1000, 0), the hull leaves four corners, at x =
        // -50.8 and 1050.8, y = -20.32 and 20.32.
        for (const Point& end : {from, to}) {
            for (const double x : {-halfX, halfX}) {
                for (const double y : {-halfY, halfY})
                    corners.push_back({end.x + x, end.y + y});
            }
        }
        std::string outline;
        for (const Point& corner : convexHull(corners)) {
            include(corner, 0);
            outline +=
                (outline.empty() ? "M" : " L") + svgNumber(corner.x) + " " + svgNumber(corner.y);
        }
        d += (d.empty() ? "" : " ") + outline + " Z";
    }
    element(std::string("<path class=\"") + kind + "\" d=\"" + d +
            "\" fill=\"#000\" stroke=\"none\"/>");
}

SvgFilm::~SvgFilm() {
    // A film that finish() has not completed, as when an exception ends the session, is thrown
    // away. After finish() `out` is null and this does nothing.
    discard();
}

void SvgFilm::start() {
    if (path.empty()) return;
    // The view and the caption depend on the whole sheet but come first in the SVG, so the
    // elements wait in this file. No sheet may be open at this point, or its handle would be lost.
    out = std::fopen((path + ".tmp").c_str(), "w");
    if (out == nullptr) throw systemFailure("cannot write " + path + ".tmp");
}

void SvgFilm::draw(const std::vector<FilmElement>& elements) {
    for (const FilmElement& e : elements)
        drawElement(e);
}

void SvgFilm::drawElement(const FilmElement& e) {
    if (out == nullptr) return;  // no film asked for
    if (const auto* track = std::get_if<Track>(&e)) {
        ++cost.classes[track->apertureClass].strokes;
        if (const WheelAperture* aperture = rectangular(track->apertureClass)) {
            drawThroughRectangle("track", {track->from, track->to}, *aperture);
            return;
        }
        const double width = strokeWidth(track->apertureClass);
        include(track->from, width);
        include(track->to, width);
        element("<line class=\"track\" x1=\"" + svgNumber(track->from.x) + "\" y1=\"" +
                svgNumber(track->from.y) + "\" x2=\"" + svgNumber(track->to.x) + "\" y2=\"" +
                svgNumber(track->to.y) + "\" stroke-width=\"" + svgNumber(width) + "\"/>");
    } else if (const auto* arc = std::get_if<Arc>(&e)) {
        ++cost.classes[arc->apertureClass].strokes;
        if (const WheelAperture* aperture = rectangular(arc->apertureClass)) {
            drawThroughRectangle("arc", arc->points, *aperture);
            return;
        }
        const double width = strokeWidth(arc->apertureClass);
        std::string d;
        for (const Point& p : arc->points) {
            include(p, width);
            d += (d.empty() ? "M" : " L") + svgNumber(p.x) + " " + svgNumber(p.y);
        }
        element("<path class=\"arc\" d=\"" + d + "\" stroke-width=\"" + svgNumber(width) + "\"/>");
    } else if (const auto* flash = std::get_if<Flash>(&e)) {
        // The pending fields keep their old values after a flash is written, so the count is
        // tested too. Three exposures at (6000, 6000) with one aperture become a single flash with
        // a count of 3; a change of place, class or hole flag starts another.
        if (pendingExposures > 0 && flash->at == pendingAt &&
            flash->apertureClass == pendingClass && flash->hole == pendingHole) {
            ++pendingExposures;
            return;
        }
        writePendingFlash();
        pendingAt = flash->at;
        pendingClass = flash->apertureClass;
        pendingHole = flash->hole;
        pendingExposures = 1;
    } else if (const auto* circle = std::get_if<Circle>(&e)) {
        ++cost.classes[circle->apertureClass].strokes;
        if (const WheelAperture* aperture = rectangular(circle->apertureClass)) {
            // The circle as the head drives it, in chords of 2 degrees.
            std::vector<Point> points;
            for (int degrees = 0; degrees <= 360; degrees += 2) {
                const double angle = degrees * std::numbers::pi / 180;
                points.push_back({circle->at.x + circle->radius * std::cos(angle),
                                  circle->at.y + circle->radius * std::sin(angle)});
            }
            drawThroughRectangle("circle", points, *aperture);
            return;
        }
        const double width = strokeWidth(circle->apertureClass);
        include(circle->at, circle->radius + width);
        element("<circle class=\"circle\" cx=\"" + svgNumber(circle->at.x) + "\" cy=\"" +
                svgNumber(circle->at.y) + "\" r=\"" + svgNumber(circle->radius) +
                "\" stroke-width=\"" + svgNumber(width) + "\"/>");
    } else if (const auto* label = std::get_if<Label>(&e)) {
        drawLabel(*label);
    } else if (std::holds_alternative<PlotFileStart>(e)) {
        if (exposed()) nextSheet();
    }
}

// The plotter spaces its characters one and a half widths apart. The picture's
// monospace font is sized so that its capitals are as high as the plotter's (about
// 0.72 of the font size) and stretched along the baseline so that one character
// (0.6 of the font size) takes the plotter's spacing.
void SvgFilm::drawLabel(const Label& label) {
    constexpr double kCapitalsOfFontSize = 0.72;
    constexpr double kAdvanceOfFontSize = 0.6;
    const double spacing = 1.5 * label.width;
    const double length = spacing * static_cast<double>(label.text.size());
    const double angle = label.degrees * std::numbers::pi / 180;
    const Point along{std::cos(angle), std::sin(angle)};
    const Point up{-along.y, along.x};
    for (const double a : {0.0, length}) {
        for (const double b : {0.0, label.height}) {
            include({label.at.x + a * along.x + b * up.x, label.at.y + a * along.y + b * up.y}, 0);
        }
    }
    // A character 112.8 wide and 84.8 high has a spacing of 169.2 and a font size of 84.8 / 0.72 =
    // 117.78, whose own advance is 70.67, so the stretch is 2.3943. A height of zero would divide
    // by zero, hence the 1.
    const double fontSize = label.height / kCapitalsOfFontSize;
    const double stretch = fontSize > 0 ? spacing / (kAdvanceOfFontSize * fontSize) : 1;
    // Transforms apply from right to left: stretch along the baseline, rotate, flip, move. The
    // flip undoes that of the enclosing group, which would mirror the letters, and the angle is
    // negated because it is applied before that flip.
    element("<text class=\"label\" transform=\"translate(" + svgNumber(label.at.x) + " " +
            svgNumber(label.at.y) + ") scale(1 -1) rotate(" + svgNumber(-label.degrees) +
            ") scale(" + svgNumber(stretch, 4) + " 1)\" font-size=\"" + svgNumber(fontSize) +
            "\" data-character-size=\"" + svgNumber(label.width) + " " + svgNumber(label.height) +
            "\" xml:space=\"preserve\" font-family=\"monospace\" fill=\"#000\" "
            "stroke=\"none\">" +
            xmlText(label.text) + "</text>");
}

void SvgFilm::finish() {
    if (out == nullptr) return;
    // Has to come before the view and the caption are worked out, since writing the flash extends
    // the exposed area and adds to the costs.
    writePendingFlash();
    const bool bodyWritten = std::fflush(out) == 0 && std::ferror(out) == 0;
    std::fclose(out);
    // Cleared before anything below can throw, so that the destructor does not close the file
    // again.
    out = nullptr;
    const std::string body = path + ".tmp";
    std::FILE* in = std::fopen(body.c_str(), "r");
    std::FILE* svg = std::fopen(path.c_str(), "w");
    bool written = bodyWritten && in != nullptr && svg != nullptr;
    if (written) {
        constexpr double kMargin = 200;
        // The limits start inverted, so a sheet with nothing included shows the whole film.
        const bool exposed = low.x <= high.x;
        const double left = exposed ? std::max(0.0, low.x - kMargin) : 0;
        const double bottom = exposed ? std::max(0.0, low.y - kMargin) : 0;
        constexpr double kWidth = kFilmWidth;
        constexpr double kHeight = kFilmHeight;
        const double right = exposed ? std::min(kWidth, high.x + kMargin) : kWidth;
        const double top = exposed ? std::min(kHeight, high.y + kMargin) : kHeight;
        std::string caption;
        std::string line;
        // xmlText() would turn a newline into '?', so the caption is escaped line by line. A line
        // is taken when its newline is reached, so costCaption() has to end the last one with a
        // newline too.
        for (const char c : costCaption(cost, baud, wheel)) {
            if (c != '\n') {
                line += c;
                continue;
            }
            caption += (caption.empty() ? "" : "\n") + xmlText(line);
            line.clear();
        }
        // SVG measures y downwards, so the view starts at the film height less `top`. With the
        // highest exposure at 7035 on a film 11880 high, `top` is 7235 and the view's y is 4645.
        const std::string view = svgNumber(left) + " " + svgNumber(kHeight - top) + " " +
                                 svgNumber(right - left) + " " + svgNumber(top - bottom);
        std::fprintf(svg,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%smm\" "
                     "height=\"%smm\" viewBox=\"%s\">\n"
                     "<title>%s</title>\n"
                     "<!-- exposed film, plotter units (40 to the mm), y up -->\n"
                     "<rect class=\"film\" x=\"0\" y=\"0\" width=\"%d\" "
                     "height=\"%d\" fill=\"#f2f2ea\" stroke=\"#808080\" "
                     "stroke-width=\"10\"/>\n"
                     "<g transform=\"matrix(1 0 0 -1 0 %d)\" fill=\"none\" "
                     "stroke=\"#000\" stroke-linecap=\"round\" "
                     "stroke-linejoin=\"round\">\n",
                     svgNumber((right - left) / 40).c_str(), svgNumber((top - bottom) / 40).c_str(),
                     view.c_str(), caption.c_str(), kFilmWidth, kFilmHeight, kFilmHeight);
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
            std::fwrite(buffer, 1, n, svg);
        }
        std::fputs("</g>\n</svg>\n", svg);
        // fread() returns 0 at the end and on an error alike, so `in` is checked as well. Write
        // errors stay set on the stream until this one check.
        written = std::fflush(svg) == 0 && std::ferror(svg) == 0 && std::ferror(in) == 0;
    }
    if (in != nullptr) std::fclose(in);
    if (svg != nullptr) std::fclose(svg);
    std::remove(body.c_str());
    if (!written) {
        std::remove(path.c_str());
        throw systemFailure("cannot write " + path);
    }
}

// The operator loads a new sheet for the next plot file: this film is finished and
// the next goes to FILE with its number ("film.svg", "film-2.svg", ...).
void SvgFilm::nextSheet() {
    // Must run while `path` still names the old sheet; it also writes the pending flash there.
    finish();
    ++sheet;
    const std::size_t dot = firstPath.rfind('.');
    const std::size_t slash = firstPath.rfind('/');
    // A dot starts the extension when it lies in the last path component: "out.d/film" becomes
    // "out.d/film-2". Building on `firstPath` makes the third name "film-3.svg" and not
    // "film-2-3.svg".
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    path = (hasDot ? firstPath.substr(0, dot) : firstPath) + "-" + std::to_string(sheet) +
           (hasDot ? firstPath.substr(dot) : "");
    low = {1e300, 1e300};
    high = {-1e300, -1e300};
    cost = {};
    start();
}

void SvgFilm::discard() {
    if (out == nullptr) return;
    std::fclose(out);
    out = nullptr;
    std::remove((path + ".tmp").c_str());
}

void SvgFilm::include(Point at, double reach) {
    low.x = std::min(low.x, at.x - reach);
    low.y = std::min(low.y, at.y - reach);
    high.x = std::max(high.x, at.x + reach);
    high.y = std::max(high.y, at.y + reach);
}

void SvgFilm::element(const std::string& text) {
    if (out == nullptr) return;
    // Keeps elements in the order of exposure, as a held flash came before this text. A failed
    // write is not reported here but found by ferror() in finish().
    writePendingFlash();
    std::fputs(text.c_str(), out);
    std::fputc('\n', out);
}

void SvgFilm::writePendingFlash() {
    if (pendingExposures == 0 || out == nullptr) return;
    const int exposures = pendingExposures;
    // Zeroed before element() is called below, because element() calls this method again and would
    // otherwise recurse without end.
    pendingExposures = 0;
    ClassCount& count = cost.classes[pendingClass];
    ++(pendingHole ? count.holeMarks : count.flashes);
    const std::string x = svgNumber(pendingAt.x);
    const std::string y = svgNumber(pendingAt.y);
    const WheelAperture* aperture = pendingHole ? nullptr : rectangular(pendingClass);
    if (aperture != nullptr) {
        const double width = aperture->xSize * kUnitsPerMil;
        const double height = aperture->ySize * kUnitsPerMil;
        include(pendingAt, std::max(35.0, std::max(width, height) / 2));
        element("<rect class=\"flash\" x=\"" + svgNumber(pendingAt.x - width / 2) + "\" y=\"" +
                svgNumber(pendingAt.y - height / 2) + "\" width=\"" + svgNumber(width) +
                "\" height=\"" + svgNumber(height) +
                "\" fill=\"#000\" stroke=\"none\" data-exposures=\"" + std::to_string(exposures) +
                "\"/>");
        return;
    }
    const double width = pendingHole ? apertureWidth(pendingClass) : strokeWidth(pendingClass);
    include(pendingAt, std::max(35.0, width / 2));
    if (pendingHole) {
        // The hole pass marks the centre of every pad to be drilled.
        element("<circle class=\"hole\" cx=\"" + x + "\" cy=\"" + y +
                "\" r=\"35\" stroke=\"#c00000\" stroke-width=\"10\" data-exposures=\"" +
                std::to_string(exposures) + "\"/>");
    } else {
        element("<circle class=\"flash\" cx=\"" + x + "\" cy=\"" + y + "\" r=\"" +
                svgNumber(width / 2) + "\" fill=\"#000\" stroke=\"none\" data-exposures=\"" +
                std::to_string(exposures) + "\"/>");
    }
}

}  // namespace plotter_sim
