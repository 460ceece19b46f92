#include "driver/kpx_program.h"

#include <string>

#include "driver/board_job_list.h"
#include "driver/film_loading.h"
#include "driver/job_panel.h"
#include "driver/job_setup.h"
#include "driver/plot_file_editor.h"
#include "driver/settings_file.h"
#include "formats/board_job.h"
#include "gerber/gerber_pass.h"
#include "platform/ending_signals.h"
#include "platform/error_report.h"
#include "plot/plot_pass.h"
#include "plot/plot_window.h"

namespace {

void appendName(std::string& names, const std::string& name) {
    if (!names.empty()) names += ", ";
    names += name;
}

// A drill file or a file of no Gerber in any row is refused before the first film is
// laid, not when its turn comes after the films before it. A file that cannot be opened
// is reported when its turn comes, as ever.
void refuseFilesOfNoGerber(const KpxContext& context) {
    for (int row = 1; row <= kPlotFiles; ++row) {
        const std::string& name = context.plotFiles[row].gerberPath;
        if (name.empty()) continue;
        RecordFile file;
        try {
            file = openRecordFile(name, kScanStep);
        } catch (const FatalError& error) {
            if (error.code == ErrorCode::kCannotOpen) continue;
            throw;
        }
        stopUnlessGerber(file, kScanStep);
    }
}

// From the first block to the end-of-file sequence the shutter may be open. An ending
// signal meanwhile (Ctrl-C, SIGTERM, a hung-up terminal) is held until the link or the
// keyboard next looks: the command under way goes out whole, the shutter is closed,
// the link drained, and the program then ends by the signal.
OperatorAnswer plotHoldingSignals(KpxContext& context) {
    const EndingSignalsHeld held;
    try {
        return runPlotPass(context);
    } catch (const EndingSignal&) {
        closePlotterLinkAfterSignal(context.link);
        throw;
    }
}

// Plots row `row`: the operator's answer at the exit question ("S" skipped the rest
// of the file, "Y" ended the program), or kGoOn when the whole file was plotted.
OperatorAnswer runJob(KpxContext& context, int row) {
    context.currentFile = row;
    prepareJob(context);
    showJobPanel(context);
    loadFilm(context);
    drawPlotWindow(context.console.screen);
    return plotHoldingSignals(context);
}

// The line kpx says as it ends by a signal during a plot: the films so far and the one
// under way, which the signal cut short unless it came after its last command.
void sayPlottedBeforeSignal(KpxContext& context, std::string plottedFiles, const std::string& name,
                            bool filmWhole) {
    appendName(plottedFiles, filmWhole ? name : name + " (stopped part way)");
    const PlotterLink& link = context.link;
    context.console.summary =
        plotSummary(plottedFiles, link.device, link.sentBytes, link.droppedBytes);
}

// The screen as it ends while the last commands drain to the plotter; then what was
// plotted, for the line kpx says when it ends, and the report of dropped bytes.
void endPlotting(KpxContext& context, const std::string& plottedFiles,
                 const std::string& spoiledFiles) {
    flushScreen(context.console);
    closePlotterLink(context.link);
    const PlotterLink& link = context.link;
    if (!plottedFiles.empty()) {
        context.console.summary =
            plotSummary(plottedFiles, link.device, link.sentBytes, link.droppedBytes);
    }
    if (link.droppedBytes == 0) return;
    throw FatalError(ErrorCode::kBytesDropped, link.device,
                     std::to_string(link.droppedBytes) +
                         " bytes could not be sent; check the film of " +
                         (spoiledFiles.empty() ? std::string("the last plot file") : spoiledFiles),
                     "plotting");
}

// The list the plot starts with goes into the board job, whole or not at all, before
// the first film: the next run of the board starts from it.
void keepListInJob(const KpxContext& context, BoardJob& job, const std::string& jobFile) {
    takePlotFilesIntoJob(job, context.plotFiles, jobFile);
    ReplacementFile file = writeBoardJob(jobFile, job);
    commitReplacement(file);
}

}  // namespace

std::string plotSummary(const std::string& plottedFiles, const std::string& device,
                        std::int64_t sentBytes, std::int64_t droppedBytes) {
    return "plotted " + plottedFiles + ": " + std::to_string(sentBytes) + " bytes to " + device +
           ", " + std::to_string(droppedBytes) + " dropped";
}

void runKpx(KpxContext& context, const std::string& boardJob) {
    // A job that cannot be read ends the run before anything is drawn.
    BoardJob job;
    if (!boardJob.empty()) job = loadBoardJob(boardJob);
    context.settings = loadSettings(kSettingsFileName);
    context.link = openPlotterLink(context.settings.serialPort);
    // The operator sees what the plotter is waited for: the screen is shown before
    // every wait of the link, not only before waits for a key.
    Console& console = context.console;
    context.link.beforeWait = [&console] { flushScreen(console); };
    context.plotFiles = PlotFileTable{};
    if (!boardJob.empty()) fillPlotFiles(context.plotFiles, job, boardJob);
    std::string plottedFiles;
    std::string spoiledFiles;
    if (editPlotFiles(context) == EditorResult::kPlot) {
        if (!boardJob.empty()) keepListInJob(context, job, boardJob);
        refuseFilesOfNoGerber(context);
        bool goOn = true;
        for (int row = 1; row <= kPlotFiles && goOn; ++row) {
            const std::string& name = context.plotFiles[row].gerberPath;
            if (name.empty()) continue;
            const auto droppedBefore = context.link.droppedBytes;
            OperatorAnswer answer = OperatorAnswer::kGoOn;
            try {
                answer = runJob(context, row);
            } catch (const EndingSignal&) {
                sayPlottedBeforeSignal(context, plottedFiles, name, false);
                throw;
            }
            // One that came after the last command: the film is whole, and kpx ends by it.
            if (pendingEndingSignal() != 0) {
                sayPlottedBeforeSignal(context, plottedFiles, name,
                                       answer == OperatorAnswer::kGoOn);
                throwIfEndingSignal();
            }
            goOn = answer != OperatorAnswer::kEndProgram;
            // A film the operator cut short at the exit question is named so.
            appendName(plottedFiles,
                       answer == OperatorAnswer::kGoOn ? name : name + " (stopped part way)");
            if (context.link.droppedBytes != droppedBefore) appendName(spoiledFiles, name);
        }
        // The exit question's "Y" has cleared the screen already.
        if (goOn) clearScreen(context.console.screen);
    }
    endPlotting(context, plottedFiles, spoiledFiles);
}
