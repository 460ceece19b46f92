// The exposed film drawn as an SVG picture, so that the operator sees a plot before
// spending film. Plotter units (17272 x 11880 for the whole film, 40 to the mm), y up.
//
// The picture is written while the session runs, into FILE.tmp; finishing the film
// writes FILE: a view of the exposed area (with a margin, within the film; the whole
// film when nothing was exposed), the film's outline, and the body. With a wheel
// (wheel_file.h) each class it names is drawn as it exposes: a round aperture strokes
// a line of its diameter and flashes a dot of it; a square or rectangular one strokes
// the area its rectangle sweeps (it does not turn with the move) and flashes that
// rectangle. Sizes are in mils on the film, 1.016 plotter units to the mil. A class
// the wheel does not name, or every class without a wheel, is drawn 10 units wide per
// class (no class yet: a hairline of 4), its flashes dots of that width. Repeated
// exposures at one point with nothing in between are one flash. The marks of the hole
// pass are red rings. Labels are text at the size and in the direction the plotter
// writes them. A plot file that starts after another has exposed this sheet gets a
// sheet of its own: FILE-2, FILE-3, ... (the number before the file's ending).
//
// Each sheet's <title> (a browser shows its first line as the page's name) is the
// film's cost (film_cost.h): its plot time at 2400 baud and at the link's pace, and
// the flashes and strokes of each aperture class. A flash is one however many times it
// was exposed; a stroke is a track, an arc or a circle.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/wheel_file.h"
#include "tools/plotter_sim/film_cost.h"
#include "tools/plotter_sim/film_elements.h"

namespace plotter_sim {

class SvgFilm {
  public:
    // A film for FILE; with an empty path nothing is drawn. The wheel gives the
    // apertures' shapes and sizes; an empty one, the drawing by class alone. `baud` is
    // the link's pace for the plot time (0: unpaced).
    explicit SvgFilm(std::string path, const Wheel& wheel = {}, long baud = 0);
    ~SvgFilm();  // discards the body of a film not finished
    SvgFilm(const SvgFilm&) = delete;
    SvgFilm& operator=(const SvgFilm&) = delete;

    // Opens FILE.tmp for the body. Throws std::runtime_error when it cannot.
    void start();

    // Draws the elements in order (a PlotFileStart may finish this sheet and start
    // the next).
    void draw(const std::vector<FilmElement>& elements);

    // `count` bytes of the plot arrived at `at`; they count for the sheet being drawn.
    void received(std::size_t count, std::chrono::steady_clock::time_point at);

    // Writes FILE and removes FILE.tmp. Throws std::runtime_error (and leaves no FILE)
    // when either cannot be written. Nothing more is drawn afterwards.
    void finish();

    // Something has been exposed on this sheet.
    bool exposed() const { return low.x <= high.x; }

  private:
    void drawElement(const FilmElement& element);
    void drawLabel(const Label& label);
    void drawThroughRectangle(const char* kind, const std::vector<Point>& points,
                              const WheelAperture& aperture);
    const WheelAperture* rectangular(int apertureClass) const;
    double strokeWidth(int apertureClass) const;
    void nextSheet();
    void discard();
    void include(Point at, double reach);
    void element(const std::string& text);
    void writePendingFlash();

    std::string path;
    std::string firstPath;
    Wheel wheel;
    long baud = 0;
    FilmCost cost;
    int sheet = 1;
    std::FILE* out = nullptr;
    Point low{1e300, 1e300};  // the exposed area, plotter units
    Point high{-1e300, -1e300};
    Point pendingAt;  // the flash whose exposures are still being counted
    int pendingClass = 0;
    bool pendingHole = false;
    int pendingExposures = 0;
};

}  // namespace plotter_sim
