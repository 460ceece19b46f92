// The D-code shape table: the operator gives every aperture code the layer files
// use an X size, a Y size and a shape, then starts the translation with [G] or
// quits with [ESC].
#pragma once

#include "translator/ktx_tables.h"

// Loads "ktx.inf", shows the found codes 16 rows at a time with a bar the cursor
// keys move, and lets Enter edit the barred code. [G]/[g] saves "ktx.inf" and
// returns true; [ESC] clears the screen and returns false, saving nothing. With no
// code found the list is empty and only [G], [g] and [ESC] act.
bool editDcodeShapes(KtxContext& context, int foundCount);
