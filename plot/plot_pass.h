// Plotting one pre-scanned Gerber file, block by block, and its end-of-file
// sequence: pen up, the hole pass when asked for, the plotter back to its home
// scaling and corner, the file closed and a tone.
#pragma once

#include "plot/plot_window.h"
#include "plot/kpx_context.h"

// Plots file context.currentFile. Returns kEndProgram when the operator answered "Y"
// to the exit question (nothing more is sent), else kGoOn after the end-of-file
// sequence.
OperatorAnswer runPlotPass(KpxContext& context);
