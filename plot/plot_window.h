// The "Photo Ploting" window that shows a plot's progress, and the operator's way
// to stop: ESC asks "Exit Ploting ?(Y/S/N)" as soon as no exposing stroke is under
// way, so a track sequence is never cut off on the film.
//
// This file owns the window: the drawing steps change its fields only through the
// writers below, never by row and column of their own.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "plot/kpx_tables.h"

enum class OperatorAnswer {
    kGoOn,       // plot the next block
    kSkipToEnd,  // "S": straight to the end-of-file sequence
    kEndProgram  // "Y": the screen is cleared and kpx ends; nothing more is sent
};

void drawPlotWindow(Screen& screen);

// At the top of every block: shows `progress` as showProgress does, takes at most one
// key (ESC sets stopRequested, others are dropped), and with stopRequested set and
// the shutter closed asks the question and waits for the answer.
OperatorAnswer operatorCheck(Console& console, PlotState& state, double progress);

// "Progress": the per cent of the file read, and "%", at (6, 19) in the current colours.
void showProgress(Screen& screen, double progress);

// The counters "Arcs", "Flash" and "Tracks" at column 19 of rows 8, 9 and 10, in black
// on cyan, each followed by a line end.
void showArcCount(Screen& screen, std::int64_t count);
void showFlashCount(Screen& screen, std::int64_t count);
void showTrackCount(Screen& screen, std::int64_t count);

// The two forms of the D-code in the "Drift" field at (14, 20).
enum class DcodeForm {
    kSelecting,  // as the aperture step takes it: "D" over the first cell of the number
                 // text and two blanks after, in the current colours
    kSelected,   // as the block named it: "D" and the last three characters of "00" and
                 // its text (D10 shows as "D 10"), in black on cyan
};
void showDcode(Screen& screen, float dcode, DcodeForm form);

// "Shutter" at (15, 20): "Open " in the current colours, or "Close" in black on cyan.
void showShutter(Screen& screen, bool open);

// "Ploting X" and "Y": the head's position in mils at (16, 19) and (17, 19), in black
// on cyan, each field blanked first so a shorter number leaves no digits behind.
void showPosition(Screen& screen, float x, float y);
