// The "Photo Ploting" window that shows a plot's progress, and the operator's way
// to stop: ESC asks "Exit Ploting ?(Y/S/N)" as soon as no exposing stroke is under
// way, so a track sequence is never cut off on the film.
#pragma once

#include "plot/kpx_tables.h"
#include "platform/console.h"

enum class OperatorAnswer {
    kGoOn,       // plot the next block
    kSkipToEnd,  // "S": straight to the end-of-file sequence
    kEndProgram  // "Y": the screen is cleared and kpx ends; nothing more is sent
};

void drawPlotWindow(Screen& screen);

// At the top of every block: shows `progress` and "%" at (6, 19), takes at most one
// key (ESC sets stopRequested, others are dropped), and with stopRequested set and
// the shutter closed asks the question and waits for the answer.
OperatorAnswer operatorCheck(Console& console, PlotState& state, double progress);
