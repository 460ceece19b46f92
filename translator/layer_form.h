// ktx's first screen: the PCB file to create, the eight layer files and the
// "Date Format" divisor; and the status box both passes show their file in.
#pragma once

#include "translator/ktx_tables.h"

// Runs the form: fills outputFileName, every slot's fileName and coordinateDivisor.
void editLayerFiles(KtxContext& context);

// Draws the status box at the top right, over whatever the screen shows.
void drawStatusBox(KtxContext& context);

// Shows the slot's file name, its layer label and the divisor in the status box.
void showLayerStatus(KtxContext& context, int slot);
