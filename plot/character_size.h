// Two selectors that turn a code into one fixed plotter command: the size of the
// characters that labels are written in, and the line type.
#pragma once

#include "plot/kpx_context.h"

// M50..M54: the five character sizes, 1, 2.5, 5, 7.5 and 10 times the smallest. Any
// other code (also one with a fraction) sends nothing.
void setCharacterSize(KpxContext& context, float code);

// Codes 4..7: a dashed, solid or dotted line, opening or closing the shutter with it.
void setLineType(KpxContext& context, float code);
