// One ktx run, always the same four screens in order: the layer file form, the
// aperture search, the D-code shape table and the translation.
#pragma once

#include "translator/ktx_tables.h"

// Runs the four steps. Returns when the PCB file is written, or when the operator
// quits at the shape table with [ESC] (then no PCB file is touched and "ktx.inf" is
// not saved).
void runKtx(KtxContext& context);
