// Drawing helpers for the framed windows of both programs.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"

// `count` copies of a frame glyph.
std::string repeatGlyph(std::string_view glyph, int count);

// A single-line window of `width` cells from (top, left) down to row `bottom`, in the
// current colours: `titleRow` (width - 2 cells) inside row top + 1, a rule under it,
// and empty rows down to the bottom edge.
void drawWindow(Screen& screen, int top, int left, int width, int bottom,
                std::string_view titleRow);

// A double-line box of `width` cells from (top, left) down to row `bottom`, in the
// current colours, with `title` set into its top edge between two blanks; when the
// edge cannot be split evenly round it, the longer half is on the left. The rows
// inside are blank.
void drawDoubleBox(Screen& screen, int top, int left, int width, int bottom,
                   std::string_view title);

// The shadow a window casts, in black on black: the column right of it from its
// second row down, and the row under it from its second column on.
void drawShadow(Screen& screen, int top, int left, int width, int bottom);

// The dashed rule that the job windows draw between their groups of fields.
void drawDashedRow(Screen& screen, int row, int left, int width);

// Blanks a window together with its shadow, in the current colours: rows top to
// bottom + 1, columns left to left + width.
void clearWindowArea(Screen& screen, int top, int left, int width, int bottom);
