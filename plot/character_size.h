// The size of the characters that labels are written in: a code turned into one fixed
// plotter command.
#pragma once

#include "plot/kpx_context.h"

// M50..M54: the five character sizes, 1, 2.5, 5, 7.5 and 10 times the smallest. Any
// other code (also one with a fraction) sends nothing.
void setCharacterSize(KpxContext& context, float code);
