// One kpx run: the settings, the plotter link, the plot-file editor, then one plot
// job for every listed file in row order.
#pragma once

#include "plot/kpx_context.h"

// Runs kpx in `context`. Returns normally at every end the operator chooses (the
// editor's "N", the exit question's "Y", the last job done). Throws FatalError on
// any failure, and (kBytesDropped) at the end when the link dropped bytes: the films
// of the plot files named in it are spoiled.
void runKpx(KpxContext& context);
