// The bytes that show the screen model (screen.h) on a terminal: a pure encoder, with
// nothing of the terminal itself. terminal.h decides when a frame is sent and writes
// it; this file decides what the frame holds.
//
// A frame brings a terminal from showing one state of the model to showing the next.
// It sends only the cells that differ, each as its code-page-437 glyph in UTF-8, with
// codes 0-31 and 127 as their pictures: no byte that came from a file, a setting or a
// key ever reaches the terminal as a control. The cursor is moved only where the next
// changed cell does not follow the last one sent, and the colours are sent only where
// they change from one sent cell to the next; a frame assumes nothing about where the
// terminal's cursor stands or which colours it has when the frame begins.
//
// The terminal's cursor follows the model's: hidden while `cursorShown` is clear (the
// screens mark their input fields themselves), else shown at the model's cursor, where
// ktx's typed line goes on. A frame sends the cursor's position, and showing or hiding
// it, only where that differs from what the terminal shows: after the cells, when any
// were sent (they moved the terminal's cursor), or when the model's cursor moved, was
// shown or was hidden. Writing the last cell of row 25 never scrolls: nothing but a
// cursor move, which does not scroll, follows it in the frame.
#pragma once

#include <string>

#include "platform/screen.h"

enum class ColourMode {
    kPalette16,   // the terminal's 16 colours, bright foregrounds as 90-97
    kTrueColour,  // the exact colours of the PC text screen, for terminals with 24-bit colour
};

// Appends to `out` the frame that makes a terminal showing `shown` show `screen`.
// With `shown` null (the terminal's cells are not known: the first frame, after a
// resize or a stop) the frame clears the whole terminal, also what lies outside 80 x
// 25, hides the cursor, draws every cell and then shows the cursor where the model
// does. Appends nothing when no cell and nothing of the cursor changed.
void appendFrame(std::string& out, const Screen* shown, const Screen& screen, ColourMode mode);

// Appends the one-line notice shown instead of the screen while the terminal is
// smaller than 80 x 25 (`rows` x `columns`): the terminal cleared in its own colours
// and the notice at the top left, cut to `columns` so that it never wraps or scrolls,
// with the cursor hidden.
void appendSizeNotice(std::string& out, int rows, int columns);
