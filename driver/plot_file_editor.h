// The plot-file editor: the screen on which the operator lists up to 16 Gerber files,
// sets the eight options of each and confirms the list before the film is spent.
//
// It is the only writer of the plot-file table. List mode is the hub: Enter types the
// highlighted entry's name, the right arrow edits its options, Escape asks whether to
// start plotting. A name that cannot be read as a plain file shows "File not Found"
// and leaves the entry empty; no other fault reaches the operator here.
#pragma once

#include <string>

#include "plot/kpx_context.h"

enum class EditorResult {
    kPlot,       // "Y": plot the entries that name a file; the question stays on screen
    kEndProgram  // "N": the screen is cleared in bright white on black and kpx ends
};

// Draws the editor over the title box and runs it on context.plotFiles until the
// operator answers the verify question. Keys come from waitKey, so a key script that
// runs out ends the run with FatalError (kKeyboardEnded).
EditorResult editPlotFiles(KpxContext& context);

// True when `name` opens for reading as a regular file. A directory, a missing file,
// one without read permission and the empty name are all false; a FIFO or a device
// is opened without waiting and is false too, so the check never blocks.
bool canOpenForReading(const std::string& name);
