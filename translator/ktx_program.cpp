#include "translator/ktx_program.h"

#include <string>

#include "formats/board_job.h"
#include "screens/title_box.h"
#include "translator/aperture_search.h"
#include "translator/board_job_form.h"
#include "translator/layer_form.h"
#include "translator/pcb_file.h"
#include "translator/shape_table.h"

namespace {

// "27 track and 7 pad records", "1 layer file": the noun follows the count before it.
std::string counted(std::int64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::string translationSummary(const std::string& pcbFileName, const TranslationCounts& counts) {
    std::string line = "wrote " + pcbFileName + ": " + std::to_string(counts.trackRecords) +
                       " track and " + counted(counts.padRecords, "pad record") + " from " +
                       counted(counts.layerFiles, "layer file");
    // A name typed wrong reads as a layer without records: the operator learns it here.
    if (!counts.missingFiles.empty())
        line += " (not found, read as empty: " + counts.missingFiles + ")";
    return line;
}

void runKtx(KtxContext& context, const std::string& boardJob) {
    // A job that cannot be read ends the run before the form is drawn.
    LayerFormStart start;
    if (!boardJob.empty()) start = layerFormFromJob(loadBoardJob(boardJob), boardJob);
    Screen& screen = context.console.screen;
    context.foundDcodes.fill(0);
    editLayerFiles(context, start);
    drawTitleBox(screen, kKtxBanner);
    searchApertures(context);
    drawTitleBox(screen, kKtxBanner);
    if (!editDcodeShapes(context, context.foundCount)) return;
    const TranslationCounts counts = translateLayers(context);
    clearScreen(screen);
    context.console.summary = translationSummary(context.outputFileName, counts);
}
