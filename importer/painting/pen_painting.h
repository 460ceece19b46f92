// Painting with the round apertures there are: the inside of an area with the widest
// that fit, its edges with the narrowest, so that a pour is a few wide strokes and a
// loop or two of each narrower pen round its edges instead of thousands of hatch
// lines of the paint aperture.
//
// From the widest pen tried down, pen k of radius r paints
//
//   A_k = open(area, r) ∩ widen(U, 2 r)
//
// with the one-pen painting (area_painting.h), where open(area, r) is the area inset by
// r and widened again (every point a disc of radius r inside the area reaches) and U is
// what the wider pens left unexposed (at first the whole area). Every point of U that
// such a disc reaches lies in A_k with the whole disc, so pen k exposes it; and A_k
// lies inside the area, so the pen's centre keeps half its width from the area's edge
// and no light falls outside. U then loses what pen k exposed. The narrowest pen, the
// paint width, paints what of the area lies within its width of U, with its narrow
// parts and hairlines as the one-pen painting finds them: what it leaves unexposed is
// what the one-pen painting of the whole area leaves, or less.
//
// Before the ladder, a round hole with room round it for a round pen that is not the
// paint width nor one of the ladder's gets one full circle of the widest such pen, about
// the whole mil nearest the hole's centre (kpx plots arcs about whole mils) and wide
// enough to keep off the hole all round: one arc gives the hole its edge and clears a
// band round it, where the ladder's loops would follow it in pieces between its
// neighbours. U then starts as the area less those rings' discs. What the ring leaves
// clear at the hole's edge, off a whole mil centre, is under a mil thin, less than the
// rounding kpx gives a straight stroke's ends.
//
// The strokes' runs of chords that follow a circle are arcs (arc_fitting.h): a loop
// round a round hole is one full circle. Each pen adds a loop along the edges it
// reaches and round every hole it reaches: a pen is skipped when the moves it makes
// would have let the paint width expose more than it does of U (a move of the paint
// width counted as a hatch line across the area, as long as a chord of it is on the
// whole); only a ladder of pens from the widest down, each at least three times the
// width of the one below, is tried; and when the paint width alone paints the area in no more moves than all the
// pens together (a small area, whose corners cost it as much as the inside), it does.
// So the plot never takes more moves than with the paint width alone.
#pragma once

#include <vector>

#include "importer/painting/area.h"
#include "importer/painting/area_painting.h"
#include "importer/painting/paint_pens.h"

// `painting`, of a pen `paintWidth` wide (tenths of a mil), with the runs of each
// stroke's chords that follow a circle as arcs (arc_fitting.h), within the chords' own
// tolerance of them. A stroke whose arcs would leave the box of its chords, or one of
// whose arcs is wider than two inches (a run that hardly turns fits a circle far larger
// than the film, which the flat file cannot say), keeps its chords.
Painting withArcs(Painting painting, double paintWidth);

// The wider pens `paintWithPens` tries, widest first, as indices of `pens`: round pens
// wider than pens[0], from the widest down each at most a third of the one before.
std::vector<int> pensToTry(const PaintPens& pens);

// A part of a large area painted on its own: `piece` is the area less all that lies
// farther than the margin from `core`, a box (left and top edges in, right and bottom
// out). The painting of the piece is kept where it reaches into the core.
struct PaintTile {
    ClipperLib::IntRect core;
    Area piece;
};

// The tiles `paintWithPens` cuts `area` into: its box halved again and again, each
// half's piece cut by the polygon library from its parent's, until a piece has no more
// than `mostVertices` points: into columns while a core is at least eight margins wide,
// then into rows while it is at least eight margins high. The cores cover the area's
// box without overlapping.
std::vector<PaintTile> paintTiles(const Area& area, double margin, std::size_t mostVertices);

// How far a tile's piece reaches beyond its core, in area units, for painting with
// `pens`: twice the widest pen tried and four paint widths. The piece's edges along the
// cut, which the area does not have, are then farther from the core than a pen that
// paints the core reaches from its loops along them, and near the core the piece is
// the area, so the paint width exposes there what it exposes of the whole area.
double tileMargin(const PaintPens& pens);

// An area of more points than this is painted tile by tile: the polygon library's work
// on one piece grows faster than the piece.
inline constexpr std::size_t kTileVertices = 20000;

// Paints `area` (area units) with the round pens of `pens`, whose first is the paint
// width, a round pen; the strokes name their pen, the widest pen's first, and bend into
// arcs where they follow a circle. With no pen wider than pens[0] that pays, it is
// paintArea(area, pens[0]'s width) with its arcs fitted. Throws as paintArea does, and
// std::invalid_argument when pens is empty or pens[0] is not round.
//
// An area of more than `tileVertices` points is painted by tiles (paintTiles): each
// tile's piece is painted whole, and of its strokes only the moves that come within a
// pen's radius of the tile's core are kept. The piece lies inside the area, so no light
// falls outside it; every point of a core that the piece's painting exposes is within
// a pen's radius of a move kept; and a narrow part or hairline counts in the tile whose
// core holds its lowest point.
Painting paintWithPens(const Area& area, const PaintPens& pens,
                       std::size_t tileVertices = kTileVertices);
