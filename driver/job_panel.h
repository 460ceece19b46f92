// The job panel: what is about to be plotted, on the right half of the screen, and
// the plotter made ready for it. The panel stays untouched through the film loading
// and the whole plot, whose windows use the left half.
#pragma once

#include "plot/kpx_context.h"

// True when the plot, placed by its offsets, reaches past the plotter window: the
// pre-scan's largest X or Y, with the X or Y offset in mils added, lies beyond the
// window's span that kpx.inf gives (the plotter cuts off what lies outside it). A wrong
// Date Format makes a plot ten times its size, and the film would show a corner of it.
bool plotLargerThanWindow(const Settings& settings, const PlotFileEntry& entry,
                          const PrescanStats& stats);

// For plot file context.currentFile: draws the title box and the panel (the file,
// the device, the plot size of the pre-scan and every option, and on the row under
// the panel, when plotLargerThanWindow, "Larger than window" with the window's size
// in mils, so the operator can stop before the film is spent), then resets the
// plotter, sets one user unit to one plotter unit and brings the head to the film
// corner where the plot starts (lower right for a mirrored plot, else lower left).
void showJobPanel(KpxContext& context);
