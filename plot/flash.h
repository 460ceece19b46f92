// Flashes (D03): a pad exposed by its pad kind, and the hole pass that marks every
// flash of the file once more with the hole aperture (pad kind 7).
#pragma once

#include "plot/kpx_context.h"

// Brings the head to the flash point (in "Final" quality from 10 units above and to
// the right, so backlash is always taken up the same way) and exposes the pad: an
// aperture class 1..19 by its two exposure counts, kinds 20..24 and 200 as circles,
// any other kind not at all. Counts the flash. The block's D03 has closed the shutter
// already (block_meaning.h): it stays closed after the flash.
void paintFlash(KpxContext& context);

// A further pass over the Gerber file: selects the first D-code (from 10 up) whose
// pad kind is 7, then sends "PA" and "PD;PU;" at every flash position.
void holePass(KpxContext& context);
