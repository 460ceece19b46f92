// What kpx will send the plotter for a flat file: its bytes, counted as kpx forms its
// commands, so that kxd can say how long the film will take on the plot room's line
// (formats/plot_time.h) before anyone loads film.
//
// kpx reads the flat file twice, and so does the estimate when a D-code file goes with
// it: a pre-scan that records the pads of large apertures (pad kind 8 and up, as kpx's
// flash map keeps them), since a track is pulled back from a pad flashed after it, then
// the plot pass, block by block, with kpx's readings of a block (gerber/block_meaning.h) and
// its number-to-text rule for every number it sends. What the estimate counts:
//   - each plot file's start: the plotter's defaults and whole-film scaling, and the wait
//     for the operator at the plotter as its shortest (ten status polls that see the
//     point, then the point read back);
//   - every move with the shutter closed ("PU x,y;"), none where the head already is;
//   - every track ("PD x,y;"), pulled back from the pads at its ends by its class's trim
//     as kpx pulls it, the trimmed ends with their fractions;
//   - every arc ("AA cx,cy,sweep;" and the move to its end; a radius under 10 mils a
//     straight move), with the sweep worked out as kpx works it out;
//   - every flash, approached from above and to the right, with its exposures ("PD;" as
//     many times as its class's row says, or a circle pad's "CI");
//   - every aperture change: the wait for the plotter's answer, the class, the plotting
//     window with the class's offsets, the scaling and its speed;
//   - the end of the file: the whole-film scaling again and the head home.
// What it takes the plot to be: the plot room's aperture table as the demo job's
// "kpx.inf" holds it (offsets, speeds, exposures and trims of classes 1 to 19, scale
// spans 16311.02 by 11102.36 mils), the plot file's options as kpx starts a plot file's
// entry (not mirrored, no offsets, no hole pass, "Final" quality, the wait at the
// plotter), and "Date Format" set to the flat file's "xxxxx." (divisor 10). The D-code
// file is the one kxd wrote from the wheel; without one, every D-code is taken as an
// aperture class of its own (a change wherever the D-code changes) with class 1's row,
// and no pads are recorded. Not counted: labels (a flat file has none), what the
// operator types, and the plotter's answers, which travel the other way.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/dcode_file.h"
#include "gerber/parsed_block.h"
#include "platform/record_file.h"

struct PlotEstimate {
    std::uint64_t bytes = 0;      // all that kpx sends for the file
    std::uint64_t passBytes = 0;  // of them, the plot pass's: its blocks and the file's end
    std::uint64_t tracks = 0;     // as kpx counts them: moves with the shutter open
    std::uint64_t arcs = 0;
    std::uint64_t flashes = 0;
    std::uint64_t apertureChanges = 0;
};

// The estimate for the flat file `flat`, plotted with the pad kinds `kinds` (a D-code
// file as kpx reads it), or with none known when null. Throws FatalError when the file
// cannot be read.
PlotEstimate estimatePlot(RecordFile& flat, const DcodeTable* kinds);

// The same plot pass counted while the flat file is written, block by block as the
// writer writes them, for a plot with no D-code file known: no pads are then kept, so
// nothing waits for the end of the file, and the file need not be read again. The
// counting has a thread of its own, which takes the blocks in batches, so that it costs
// the writer no more than handing them over.
struct StreamedPlot;
// Ends the counting's thread and deletes the plot, which the writer holds by a pointer.
struct StreamedPlotEnd {
    void operator()(StreamedPlot* plot) const;
};
using StreamedPlotPointer = std::unique_ptr<StreamedPlot, StreamedPlotEnd>;

StreamedPlotPointer startStreamedPlot();
void plotBlock(StreamedPlot& plot, const ParsedBlock& block);
// Waits for every block handed over to be counted; the estimate, the file's end
// included. No block may follow.
PlotEstimate finishStreamedPlot(StreamedPlot& plot);
