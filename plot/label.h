// Text carried in the Gerber file (G56 or G58 blocks), written on the film.
#pragma once

#include <string_view>

#include "plot/kpx_context.h"

// Sends the label direction from the block's M value, the label text (the block
// text from the third character after its first "S", the replaced D, to its end)
// and the reset of the direction. A byte 3 in the text would end the label command
// early and let the rest act as plotter commands, so it is left out.
void writeLabel(KpxContext& context, std::string_view text, float m);
