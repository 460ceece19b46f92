// Arcs for the painting's strokes. The polygon library gives a round inset as chords (a
// circle of a hundred, a rounded corner of a dozen), and every chord costs the plotter a
// track; one arc costs it one "AA". So the runs of a stroke that follow one circle become
// single arc moves, and a loop round a round hole is one full circle.
#pragma once

#include "importer/painting/area_painting.h"

// Turns each run of `stroke`'s straight moves whose points lie on one circle into one arc
// move (a PaintBend), the points between dropped. An arc keeps within `tolerance` area
// units of the chords it replaces: of every dropped point and of each chord's whole
// length, so the pen's centre goes no farther than that from where the chords took it.
// A closed loop (first point repeated at the end) may start instead at the end of an
// arc, so that a loop that is one circle becomes one full circle. Curves of a radius
// beyond an inch stay in chords, and so do those of a radius under `leastRadius`. Moves
// that are arcs already stay as they are. The work is linear in the points.
void fitArcs(PaintStroke& stroke, double tolerance, double leastRadius = 0);

// Area units: the plotter draws an arc of a radius under 10 mils as its chord, and kpx
// reads the radius from offsets rounded to whole mils (up to 0.71 mil off): a painting's
// curve tighter than this stays in chords.
inline constexpr double kLeastPlottedArcRadius = 1075;
