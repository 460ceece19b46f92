// Changing the plotter's aperture when the plot selects another D-code.
#pragma once

#include "plot/kpx_context.h"

// Shows the D-code in the plot window's "Drift" field and, when its aperture class
// (its pad kind, at most 19) differs from the one on the plotter and is not 0, waits
// for the plotter to answer "OC;", changes the aperture and sends the scaling points,
// user scale, window, speed and position again, shifted by the aperture's offsets.
// Throws FatalError when the pad kind names no aperture class (below 0).
void selectAperture(KpxContext& context, float dcode);

// The two halves of selectAperture, so that a block's drawing is worked out with the
// aperture it selects before anything of the block is sent. chooseAperture shows the
// D-code and sets the pad kind and the aperture class (throwing as selectAperture
// does); it is true when the plotter must change its aperture, which changeAperture
// then does.
bool chooseAperture(KpxContext& context, float dcode);
void changeAperture(KpxContext& context);

// The aperture class a pad kind stands for, as the whole number that indexes the
// aperture table (rounded to nearest, halves to even).
int apertureRow(float apertureClass);
