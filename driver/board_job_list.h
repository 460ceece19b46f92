// kpx's plot-file list and a board job: the list filled from the job's layers, and the
// list as the operator left it taken back into the job when the plot starts, so that
// the next run of the board starts where this one ended.
#pragma once

#include <string>

#include "formats/board_job.h"
#include "plot/kpx_tables.h"

// Fills `table` from `job`, read from the file `jobFile`: every layer with a row of the
// list goes on that row, its plot file named as the current directory sees it, with its
// eight options. The rows no layer names are left as they were.
void fillPlotFiles(PlotFileTable& table, const BoardJob& job, const std::string& jobFile);

// Takes `table` back into `job`: a row whose file is a layer's plot file gives that
// layer its row and options (a second row of the same file the next such layer); a
// layer on no row loses its row but stays, for ktx; a row of a file no layer has
// becomes a new layer of function "layer unknown" at the end. Names are written
// relative to the job's folder where they lie in it or below.
void takePlotFilesIntoJob(BoardJob& job, const PlotFileTable& table, const std::string& jobFile);
