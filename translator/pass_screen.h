// What both ktx passes show for the layer file they read: a framed panel on the left
// with its title and labels, the progress through the file and the D-code in effect.
#pragma once

#include <string_view>

#include "gerber/gerber_reader.h"
#include "platform/screen.h"

// Draws the panel at column 3, 29 cells wide: the title row, a rule, `innerRows`
// empty rows and the bottom edge from row 2 down, with its shadow, and the title in
// bright white at (3, titleColumn). Leaves the colours at black on cyan.
void drawPassPanel(Screen& screen, std::string_view title, int titleColumn, int innerRows);

// At (row, column) in black on cyan: the reader's progress and "%".
void showProgress(Screen& screen, const GerberReader& reader, int row, int column);

// At (row, column) in black on cyan: "D" and the code in three digits (D010).
void showDcode(Screen& screen, float dcode, int row, int column);
