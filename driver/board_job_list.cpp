/*
 * Carries plot files and their options between a board job's layers and the rows of the plot list.
 * Filling goes by the row number each layer holds; taking back goes by file name, so a file moved
 * to another row still finds its layer. Both ways convert names against the same job file path, so
 * a caller must pass the one the job was read from.
 */
#include "driver/board_job_list.h"

#include <cstddef>
#include <vector>

namespace {

void setOptions(PlotFileEntry& entry, const BoardPlotOptions& options) {
    entry.options[kMirror] = options.mirror;
    entry.options[kXOffsetInch] = options.xOffsetInch;
    entry.options[kYOffsetInch] = options.yOffsetInch;
    entry.options[kHoleInPad] = options.holeInPad;
    entry.options[kQuality] = options.quality;
    entry.options[kWaitAtPlotter] = options.waitAtPlotter;
    entry.options[kDcodeFileNumber] = options.dcodeFileNumber;
    entry.options[kCoordinateDivisor] = options.coordinateDivisor;
}

BoardPlotOptions optionsOf(const PlotFileEntry& entry) {
    BoardPlotOptions options;
    options.mirror = entry.options[kMirror];
    options.xOffsetInch = entry.options[kXOffsetInch];
    options.yOffsetInch = entry.options[kYOffsetInch];
    options.holeInPad = entry.options[kHoleInPad];
    options.quality = entry.options[kQuality];
    options.waitAtPlotter = entry.options[kWaitAtPlotter];
    options.dcodeFileNumber = entry.options[kDcodeFileNumber];
    options.coordinateDivisor = entry.options[kCoordinateDivisor];
    return options;
}

}  // namespace

void fillPlotFiles(PlotFileTable& table, const BoardJob& job, const std::string& jobFile) {
    for (const BoardLayer& layer : job.layers) {
        // Row 0 means "not listed"; a number past the table is passed over too, as it would index
        // outside it. Of two layers on one row the later one stays.
        if (layer.listRow < 1 || layer.listRow > kPlotFiles) continue;
        PlotFileEntry& entry = table[static_cast<std::size_t>(layer.listRow)];
        entry.gerberPath = fromBoardJob(jobFile, layer.plotFile);
        setOptions(entry, layer.options);
    }
}

void takePlotFilesIntoJob(BoardJob& job, const PlotFileTable& table, const std::string& jobFile) {
    // Each layer's plot file in the one form a row's file is compared in: "top.274" and
    // "./top.274" are the same film.
    std::vector<std::string> plotFiles;
    // Runs parallel to plotFiles and job.layers, so a layer added below is appended to all three.
    std::vector<bool> taken(job.layers.size(), false);
    for (BoardLayer& layer : job.layers) {
        plotFiles.push_back(intoBoardJob(jobFile, fromBoardJob(jobFile, layer.plotFile)));
        // Cleared before the rows are read, so a layer no row claims ends at 0.
        layer.listRow = 0;
    }
    for (int row = 1; row <= kPlotFiles; ++row) {
        const PlotFileEntry& entry = table[static_cast<std::size_t>(row)];
        if (entry.gerberPath.empty()) continue;
        const std::string name = intoBoardJob(jobFile, entry.gerberPath);
        std::size_t found = 0;
        // Rows of one file claim its layers in order: with top.274 on rows 1 and 5 but in one
        // layer, row 1 takes that layer and row 5 adds another.
        while (found < job.layers.size() && (taken[found] || plotFiles[found] != name))
            ++found;
        if (found == job.layers.size()) {
            // A file the operator added: the job keeps it, of no function kxd gave it.
            BoardLayer& added = job.layers.emplace_back();
            added.function = kLayerUnknown;
            added.plotFile = name;
            plotFiles.push_back(name);
            taken.push_back(false);
        }
        taken[found] = true;
        // Taken only now, because emplace_back may move the layers and leave an earlier reference
        // dangling.
        BoardLayer& layer = job.layers[found];
        layer.listRow = row;
        layer.options = optionsOf(entry);
    }
}
