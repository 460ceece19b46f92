// Film loading: the window that tells the operator how large a sheet of film the plot
// needs and where to lay it, a red badge for a mirrored plot, and, when the plot file
// asks for it, the wait until the operator presses ENTER at the plotter.
#pragma once

#include "plot/kpx_context.h"

// For plot file context.currentFile: draws the window with the film's width and
// length (the plot's extent and offset plus 6 cm of margin, in whole centimetres from
// 15 to 45, and in inches) and, with waitAtPlotter 0, shows it, drops the keys typed
// on a terminal before it showed, puts the plotter into point-digitising mode and
// polls its status until a point has been entered (ten polls that find one) or ENTER
// is pressed on the keyboard, then reads the point back and drops it. Returns when
// the film is taken to be loaded; the colours are left at black on cyan, or yellow on
// red after the mirror badge.
void loadFilm(KpxContext& context);
