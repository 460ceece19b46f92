// The first pass of a ktx run: reads every layer file once and collects the
// aperture D-codes (10 to 249) they use, in order of first appearance, so the shape
// table lists only those. It writes no file.
#pragma once

#include "translator/ktx_tables.h"

// Fills foundDcodes and foundCount, and leaves currentDcode at the last aperture
// code met. A layer file ends at M00, M01 or M02 or at the reader's end mark.
void searchApertures(KtxContext& context);
