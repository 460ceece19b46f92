// The job panel: what is about to be plotted, on the right half of the screen, and
// the plotter made ready for it. The panel stays untouched through the film loading
// and the whole plot, whose windows use the left half.
#pragma once

#include "plot/kpx_context.h"

// For plot file context.currentFile: draws the title box and the panel (the file,
// the device, the plot size of the pre-scan and every option), then resets the
// plotter, sets one user unit to one plotter unit and brings the head to the film
// corner where the plot starts (lower right for a mirrored plot, else lower left).
void showJobPanel(KpxContext& context);
