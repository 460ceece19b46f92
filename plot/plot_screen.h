// The fields of the "Photo Ploting" window that the drawing steps keep up to date.
#pragma once

#include "platform/number_text.h"
#include "platform/screen.h"

// A counter or position at (row, column) in black on cyan, in the screen number form,
// followed by a line end as the drawing steps leave it.
inline void showPlotField(Screen& screen, int row, int column, double value) {
    setColours(screen, 0, 3);
    moveCursor(screen, row, column);
    writeBytes(screen, screenNumber(value));
    writeLineEnd(screen);
}
