// One kpx run: the settings, the plotter link, the plot-file editor, then one plot
// job for every listed file in row order.
#pragma once

#include <cstdint>
#include <string>

#include "plot/kpx_context.h"

// Runs kpx in `context`; with a board job (`boardJob` its file, "" for none) the list
// starts filled from it, and the list the plot starts with is written back into it.
// Returns normally at every end the operator chooses (the
// editor's "N", the exit question's "Y", the last job done). Throws FatalError on
// any failure, and (kBytesDropped) at the end when the link dropped bytes: the films
// of the plot files named in it are spoiled. Once a file has been plotted, whole or in
// part, context.console.summary says what went to the plotter (plotSummary), also
// ahead of the report of dropped bytes; a run that plotted nothing leaves it empty.
void runKpx(KpxContext& context, const std::string& boardJob = "");

// The line kpx says when it ends: "plotted top.gbr, silk.gbr: 1742 bytes to
// demo/plotter, 0 dropped", a file cut short at the exit question with " (stopped part
// way)" after its name. `sentBytes` are those the plotter took, `droppedBytes` those
// the link gave up on.
std::string plotSummary(const std::string& plottedFiles, const std::string& device,
                        std::int64_t sentBytes, std::int64_t droppedBytes);
