// ktx's layer form filled from a board job: the PCB file beside the job, named after
// the board, and each slot the file kxd wrote for ktx of the layer whose function the
// slot is, with the divisor of those files.
#pragma once

#include <string>
#include <string_view>

#include "formats/board_job.h"
#include "translator/layer_form.h"

// The slot of the form a layer of `function` fills: 1 for top copper, 2 to 5 for inner
// copper 1 to 4, 6 for bottom copper (the pad layer), 7 and 8 for the top and bottom
// overlays; 0 for every other function, which the form has no row for.
int slotOfFunction(std::string_view function);

// The form's start from `job`, read from the file `jobFile`, names as the current
// directory sees them: the PCB file "BOARD.pcb" in the job's folder (none when the job
// names no board), in each slot the "translate" file of the first layer of its
// function (empty when that layer has none), and the divisor 10, the unit of kxd's
// files.
LayerFormStart layerFormFromJob(const BoardJob& job, const std::string& jobFile);
