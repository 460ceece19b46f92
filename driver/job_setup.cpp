/*
 * Readies one plot file for plotting and measures it in a first pass. It loads the pad kinds and
 * opens the Gerber file, clears the flash map, then runs a pass whose block handler follows a
 * modal head through the file. Shutter state and position carry over from block to block, so each
 * block is judged by the state that earlier ones left. The handler writes its totals into the
 * shared context and redraws a figure as it changes.
 */
#include "driver/job_setup.h"

#include <cmath>

#include "formats/dcode_file.h"
#include "gerber/block_meaning.h"
#include "gerber/gerber_pass.h"
#include "platform/number_text.h"
#include "screens/title_box.h"
#include "screens/window_frame.h"

namespace {

const std::string kLoadStep = "loading the D-code file";

void drawLoadingWindow(Screen& screen, const std::string& gerberPath) {
    setColours(screen, 1, 3);
    drawWindow(screen, 2, 3, 29, 15, "    Loading Gerber File    ");
    drawDashedRow(screen, 7, 3, 29);
    drawShadow(screen, 2, 3, 29, 15);
    setColours(screen, 15, 3);
    writeAt(screen, 3, 8, "Loading Gerber File");
    setColours(screen, 0, 3);
    writeAt(screen, 5, 8, "Filename :");
    // Only the last 12 characters are shown, so "/data/job/top.gbr" appears as "/job/top.gbr".
    writeBytes(screen,
               gerberPath.size() > 12 ? gerberPath.substr(gerberPath.size() - 12) : gerberPath);
    // The labels fill rows 6 to 14, and the row numbers used for the figures below must match
    // them. The empty one leaves the dashed row 7 as drawn.
    const char* const labels[] = {
        "Checking",   "",           "Arcs     :", "Flash    :", "Tracks   :",
        "Min X    :", "Min Y    :", "Max X    :", "Max Y    :"};
    int row = 6;
    for (const char* label : labels)
        writeAt(screen, row++, 8, label);
}

void showCount(Screen& screen, int row, double value) {
    moveCursor(screen, row, 20);
    writeBytes(screen, screenNumber(value));
}

void showExtent(Screen& screen, int row, float value) {
    moveCursor(screen, row, 20);
    // An extent can get shorter on screen, as when a maximum goes from -300 to 5, so the old
    // digits are blanked first. Counts only grow and need no blanking.
    writeBytes(screen, "      ");
    showCount(screen, row, value);
}

}  // namespace

void prepareJob(KpxContext& context) {
    PlotFileEntry& entry = currentEntry(context);
    Screen& screen = context.console.screen;
    context.dcodeTable = loadDcodeFile(dcodeFileName(entry.options[kDcodeFileNumber]), kLoadStep);
    context.gerberFile = openRecordFile(entry.gerberPath, kScanStep);

    drawTitleBox(screen, kKpxBanner);
    drawLoadingWindow(screen, entry.gerberPath);
    // The loading window shows the map's clearing where the pre-scan's progress will
    // stand, and erases it before the pre-scan begins.
    clearFlashMap(context.flashMap, [&](double percent) {
        moveCursor(screen, 6, 20);
        writeBytes(screen, screenNumber(percent) + "%");
    });
    moveCursor(screen, 6, 20);
    writeBytes(screen, "      ");

    PrescanStats& stats = context.prescanStats;
    // The context serves every plot file of a run, so the previous file's figures are dropped
    // here.
    stats = PrescanStats{};
    const float divisor = entry.options[kCoordinateDivisor];
    const std::string& name = entry.gerberPath;
    // Stays 0 until a D-code from 10 up appears, so a flash before that is neither counted nor
    // recorded.
    float padKind = 0;
    ModalState head;
    const auto showProgress = [&](const GerberReader& reader) {
        setColours(screen, 0, 3);
        moveCursor(screen, 6, 20);
        writeBytes(screen, screenNumber(passProgress(reader)) + "%");
        flushIfDue(context.console);
        return true;
    };
    const auto scanBlock = [&](const BlockText& /*text*/, const ParsedBlock& block) {
        // The pre-scan looks up the pad kind of every D-code from 10 up, one in a comment
        // too, although the plot selects no aperture there.
        if (block.d >= 10 && block.d <= kHighestDcode) {
            padKind = context.dcodeTable[static_cast<int>(std::nearbyint(block.d))];
        }
        // This comes before the move test so that D01 or D02 in a label block still sets the
        // shutter for later blocks.
        takeShutterWord(head, block);
        // Label blocks (G56, G58) hold the label's text, and the pre-scan takes no move
        // from them.
        if (movesHead(block) && block.g != 56 && block.g != 58) {
            if (head.shutterOpen) {
                if (hasCentreOffset(block)) {
                    showCount(screen, 8, static_cast<double>(++stats.arcs));
                } else {
                    showCount(screen, 10, static_cast<double>(++stats.tracks));
                }
            }
            // The head is updated before the flash test, so a pad is recorded where its block
            // ends. With divisor 10, X12345Y-12345 ends at (1235, -1234).
            const BlockPoint end = moveEnd(head, block, divisor, name);
            head.x = end.x;
            head.y = end.y;
        }
        // Only pads of large apertures matter to the track trimming.
        if (flashes(block) && padKind >= 8) {
            registerFlash(context.flashMap, head.x, head.y);
            showCount(screen, 9, static_cast<double>(++stats.flashes));
        }
        // This runs even for blocks that do not move, and the four tests are independent because
        // one point can set both a minimum and a maximum.
        const float x = head.x, y = head.y;
        if (x > stats.maxX) showExtent(screen, 13, stats.maxX = x);
        if (x < stats.minX) showExtent(screen, 11, stats.minX = x);
        if (y > stats.maxY) showExtent(screen, 14, stats.maxY = y);
        if (y < stats.minY) showExtent(screen, 12, stats.minY = y);
    };
    runGerberPass<ParsedBlock>(context.reader, context.gerberFile, kScanStep,
                               PassEnd::kStopCodeOfPlainGerber, showProgress, scanBlock);
    // Indexing has to wait until the pass has registered its last flash.
    indexFlashMap(context.flashMap);
}
