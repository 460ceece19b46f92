// Plotting one pre-scanned Gerber file, block by block, and its end-of-file
// sequence: pen up, the hole pass when asked for, the plotter back to its home
// scaling and corner, the file closed and a tone.
#pragma once

#include "plot/kpx_context.h"
#include "plot/plot_window.h"

// Plots file context.currentFile. Returns kEndProgram when the operator answered "Y"
// to the exit question (nothing more is sent), else, after the end-of-file sequence,
// kSkipToEnd when the operator answered "S" and kGoOn when the whole file was plotted.
OperatorAnswer runPlotPass(KpxContext& context);

// One user unit per plotter unit over the whole film ("IP" and "SC"), then the pen up
// at the corner where the film is laid: the left one, or the right one for a mirrored
// plot. A job starts from it and each file's end gives it back.
void sendWholeFilmScaling(PlotterLink& link, bool mirrored);
