/*
 * Keeps the running byte record of one film and turns it, with the counts per aperture class, into
 * the caption text. countBytes updates the record as each part arrives; costCaption only reads it,
 * so a caption can be made at any point while bytes are still coming. The helpers above them
 * settle how numbers, apertures and plurals read.
 */
#include "tools/plotter_sim/film_cost.h"

#include <cmath>
#include <cstdio>

#include "formats/plot_time.h"

namespace plotter_sim {
namespace {

std::string decimal(double value) {
    char text[32];
    // Rounding to hundredths comes first, then %g drops trailing zeros: 12.504 gives "12.5", 60
    // gives "60".
    std::snprintf(text, sizeof text, "%g", std::round(value * 100) / 100);
    return text;
}

std::string apertureName(int apertureClass, const Wheel& wheel) {
    if (apertureClass == 0) return "no class";
    std::string name = "class " + std::to_string(apertureClass);
    // The class is the index into the wheel, so with 10 entries classes 1 to 9 are looked up;
    // others keep the bare number.
    if (apertureClass < 1 || apertureClass >= static_cast<int>(wheel.size())) return name;
    const WheelAperture& aperture = wheel[static_cast<std::size_t>(apertureClass)];
    switch (aperture.shape) {
        case WheelShape::kRound:
            return name + " (round " + decimal(aperture.xSize) + " mil)";
        case WheelShape::kSquare:
            return name + " (square " + decimal(aperture.xSize) + " mil)";
        case WheelShape::kRectangle:
            return name + " (rectangle " + decimal(aperture.xSize) + " x " +
                   decimal(aperture.ySize) + " mil)";
        case WheelShape::kNone:
            break;
    }
    return name;
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void countBytes(FilmCost& cost, std::size_t count, std::chrono::steady_clock::time_point at) {
    // An empty part must not set firstByteAt, or the unpaced time would start before a byte had
    // come.
    if (count == 0) return;
    if (!cost.firstByteAt) cost.firstByteAt = at;
    cost.lastByteAt = at;
    cost.bytes += count;
}

std::string costCaption(const FilmCost& cost, long baud, const Wheel& wheel) {
    // Hole marks go into neither total; they show only on their class's line.
    std::size_t flashes = 0;
    std::size_t strokes = 0;
    for (const auto& [apertureClass, count] : cost.classes) {
        flashes += count.flashes;
        strokes += count.strokes;
    }
    const auto bytes = static_cast<double>(cost.bytes);
    std::string text = "plot time " + plotDuration(plotSeconds(bytes)) + " at " +
                       std::to_string(kPlotRoomBaud) +
                       " baud: " + plural(strokes, "stroke", "strokes") + ", " +
                       plural(flashes, "flash", "flashes") + "\n";
    text += plural(cost.bytes, "byte", "bytes") + " of 10 bits; the head's moves not counted\n";
    if (baud > 0) {
        text += "at this link's " + std::to_string(baud) +
                " baud: " + plotDuration(plotSeconds(bytes, baud)) + "\n";
    } else {
        // Parts at 2 s and 5.5 s give 3.5; a single part, or none, gives 0.
        const double came =
            cost.firstByteAt
                ? std::chrono::duration<double>(cost.lastByteAt - *cost.firstByteAt).count()
                : 0;
        text += "this link unpaced: the bytes came in " + plotDuration(came) + "\n";
    }
    // The map is ordered by class, so class 0 comes first.
    for (const auto& [apertureClass, count] : cost.classes) {
        text += apertureName(apertureClass, wheel) + ": " +
                plural(count.flashes, "flash", "flashes") + ", " +
                plural(count.strokes, "stroke", "strokes");
        if (count.holeMarks > 0) text += ", " + plural(count.holeMarks, "hole mark", "hole marks");
        text += "\n";
    }
    return text;
}

}  // namespace plotter_sim
