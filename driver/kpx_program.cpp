#include "driver/kpx_program.h"

#include <string>

#include "driver/film_loading.h"
#include "driver/job_panel.h"
#include "driver/job_setup.h"
#include "driver/plot_file_editor.h"
#include "plot/plot_window.h"
#include "driver/settings_file.h"
#include "platform/error_report.h"
#include "plot/plot_pass.h"

namespace {

// Plots row `row`; false when the operator ended the program at the exit question.
bool runJob(KpxContext& context, int row) {
    context.currentFile = row;
    prepareJob(context);
    showJobPanel(context);
    loadFilm(context);
    drawPlotWindow(context.console.screen);
    return runPlotPass(context) != OperatorAnswer::kEndProgram;
}

void reportDroppedBytes(KpxContext& context, const std::string& spoiledFiles) {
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
