#include "driver/kpx_program.h"

#include <string>

#include "driver/film_loading.h"
#include "driver/job_panel.h"
#include "driver/job_setup.h"
#include "driver/plot_file_editor.h"
#include "driver/settings_file.h"
#include "platform/ending_signals.h"
#include "platform/error_report.h"
#include "plot/plot_pass.h"
#include "plot/plot_window.h"

namespace {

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

// Plots row `row`; false when the operator ended the program at the exit question.
bool runJob(KpxContext& context, int row) {
    context.currentFile = row;
    prepareJob(context);
    showJobPanel(context);
    loadFilm(context);
    drawPlotWindow(context.console.screen);
    const OperatorAnswer answer = plotHoldingSignals(context);
    // One that came after the last command: the film is whole and the link is closed
    // on the way out.
    throwIfEndingSignal();
    return answer != OperatorAnswer::kEndProgram;
}

void reportDroppedBytes(KpxContext& context, const std::string& spoiledFiles) {
    // The screen as it ends while the last commands drain to the plotter.
    flushScreen(context.console);
    closePlotterLink(context.link);
    if (context.link.droppedBytes == 0) return;
    throw FatalError(ErrorCode::kBytesDropped, context.link.device,
                     std::to_string(context.link.droppedBytes) +
                         " bytes could not be sent; check the film of " +
                         (spoiledFiles.empty() ? std::string("the last plot file") : spoiledFiles),
                     "plotting");
}

}  // namespace

void runKpx(KpxContext& context) {
    context.settings = loadSettings(kSettingsFileName);
    context.link = openPlotterLink(context.settings.serialPort);
    // The operator sees what the plotter is waited for: the screen is shown before
    // every wait of the link, not only before waits for a key.
    Console& console = context.console;
    context.link.beforeWait = [&console] { flushScreen(console); };
    context.plotFiles = PlotFileTable{};
    std::string spoiledFiles;
    if (editPlotFiles(context) == EditorResult::kPlot) {
        bool goOn = true;
        for (int row = 1; row <= kPlotFiles && goOn; ++row) {
            if (context.plotFiles[row].gerberPath.empty()) continue;
            const auto droppedBefore = context.link.droppedBytes;
            goOn = runJob(context, row);
            if (context.link.droppedBytes != droppedBefore) {
                if (!spoiledFiles.empty()) spoiledFiles += ", ";
                spoiledFiles += context.plotFiles[row].gerberPath;
            }
        }
        // The exit question's "Y" has cleared the screen already.
        if (goOn) clearScreen(context.console.screen);
    }
    reportDroppedBytes(context, spoiledFiles);
}
