// What the plotter exposes on the film, in plotter units (40 to the mm, y up), as the
// command reader hands it to the film writer. Widths are left to the film writer:
// an element names its aperture class (0: none chosen yet).
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace plotter_sim {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// The shutter open while the head moves in a straight line.
struct Track {
    Point from;
    Point to;
    int apertureClass = 0;
    bool operator==(const Track&) const = default;
};

// The shutter open along an arc, given as the points the head passes, the first the
// point where it started.
struct Arc {
    std::vector<Point> points;
    int apertureClass = 0;
    bool operator==(const Arc&) const = default;
};

// One exposure with the head standing still (pen down with no move): a pad of the
// plot, or, in the hole pass, the mark at a pad's centre where it is to be drilled.
struct Flash {
    Point at;
    int apertureClass = 0;
    bool hole = false;  // a mark of the hole pass
    bool operator==(const Flash&) const = default;
};

// A circle of `radius` plotter units round the head.
struct Circle {
    Point at;
    double radius = 0;
    int apertureClass = 0;
    bool operator==(const Circle&) const = default;
};

// Text written from `at`, its characters `width` plotter units wide and `height` high
// (capitals), one character every one and a half widths, its baseline turned
// `degrees` anticlockwise on the film.
struct Label {
    Point at;
    double width = 0;
    double height = 0;
    double degrees = 0;
    std::string text;
    bool operator==(const Label&) const = default;
};

// IN: a plot file starts. The operator loads a new sheet for it once the one in the
// plotter has been exposed.
struct PlotFileStart {
    bool operator==(const PlotFileStart&) const = default;
};

using FilmElement = std::variant<Track, Arc, Flash, Circle, Label, PlotFileStart>;

}  // namespace plotter_sim
