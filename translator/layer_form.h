// ktx's first screen: the PCB file to create, the eight layer files and the
// "Date Format" divisor; and the status box both passes show their file in.
#pragma once

#include <array>
#include <string>

#include "translator/ktx_tables.h"

// What the form's fields hold before the operator types: nothing, or a board's names
// and divisor (board_job_form.h). Each field is then typed on from there.
struct LayerFormStart {
    std::string outputFileName;
    std::array<std::string, kLayerSlots + 1> fileNames{};  // slots 1..8; 0 not used
    std::string divisor;
};

// Runs the form: fills outputFileName, every slot's fileName and coordinateDivisor.
void editLayerFiles(KtxContext& context, const LayerFormStart& start = {});

// Draws the status box at the top right, over whatever the screen shows.
void drawStatusBox(KtxContext& context);

// Shows the slot's file name, its layer label and the divisor in the status box.
void showLayerStatus(KtxContext& context, int slot);
