/*
 * Collects the distinct aperture D-codes that the chosen layers use, in order of first appearance,
 * into the context. Each named layer file is opened and read in one Gerber pass, where one
 * callback skips blocks that cannot matter and the other notes the codes of the parsed ones. The
 * progress figures are shared by both callbacks and start afresh for each layer.
 */
#include "translator/aperture_search.h"

#include <algorithm>

#include "gerber/gerber_pass.h"
#include "gerber/gerber_reader.h"
#include "translator/layer_file.h"
#include "translator/layer_form.h"
#include "translator/pass_screen.h"
#include "translator/skippable_blocks.h"

namespace {

const std::string kStep = "searching the apertures";

void drawSearchPanel(Screen& screen) {
    drawPassPanel(screen, "Search Aperture", 10, 3);
    moveCursor(screen, 6, 8);
    writeText(screen, "Progress");
    moveCursor(screen, 7, 8);
    writeText(screen, "Drift    :");
}

void noteDcode(KtxContext& context, float dcode) {
    context.currentDcode = dcode;
    // Entries count from 1, so slot 0 is never searched or filled: with foundCount 2, slots 1 and
    // 2 are compared and a new code goes into slot 3.
    const auto first = context.foundDcodes.begin() + 1;
    const auto last = first + context.foundCount;
    if (std::find(first, last, dcode) == last) context.foundDcodes[++context.foundCount] = dcode;
}

void searchLayer(KtxContext& context, RecordFile& file) {
    PassFigures figures;
    figures.fileLength = file.length;
    std::int64_t blocks = 0;
    static_assert(kCarrySlack >= kSkippableLookPast);
    const auto passOverSkippableBlocks = [&](GerberReader& reader) {
        // The blocks before the first byte that matters in what is read hold nothing for the
        // search; the block with that byte, and the first of each record, are parsed.
        const BlockText ahead = textAhead(reader);
        skipBlocks(reader, skippableLength(ahead.data, ahead.size));
        passBlockStarts(context.console, reader, figures, blocks, showSearchFigures);
        return true;
    };
    const auto noteCodes = [&](const BlockText& /*text*/, const BlockCodes& codes) {
        // In Gerber, D01 to D03 draw, move and flash; apertures are numbered from D10.
        if (codes.d >= 10 && codes.d <= kHighestDcode) {
            noteDcode(context, codes.d);
            figures.dcode = codes.d;
        }
    };
    runGerberPass<BlockCodes>(file, kStep, PassEnd::kStopCodeOfPlainGerber, passOverSkippableBlocks,
                              noteCodes);
    // noteCodes changes the figures without showing them, so a code found late needs this last
    // display.
    showSearchFigures(context.console.screen, figures);
}

}  // namespace

void searchApertures(KtxContext& context) {
    Screen& screen = context.console.screen;
    drawStatusBox(context);
    moveCursor(screen, 3, 59);
    writeText(screen, context.outputFileName);  // typed: UTF-8, shown as the echo showed it
    // Reset once, before the loop, so that a code shared by several layers is listed once.
    context.foundCount = 0;
    for (int slot = 1; slot <= kLayerSlots; ++slot) {
        const std::string& name = context.layers[slot].fileName;
        if (name.empty()) continue;
        showLayerStatus(context, slot);
        RecordFile file = openLayerFile(name, kStep);
        drawSearchPanel(screen);
        searchLayer(context, file);
    }
}
