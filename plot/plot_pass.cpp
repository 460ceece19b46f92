/*
 * Turns each block of the open Gerber file into plotter commands. A block's modes are taken first
 * and its move is worked out without sending; then aperture change, character size, move and label
 * go out in that order, and a flash follows the whole block. The plot state carries head, shutter
 * and modes from one block to the next and is cleared at the start of a file. The operator is
 * asked between blocks, and the answer decides whether the closing sequence runs.
 */
#include "plot/plot_pass.h"

#include <optional>
#include <string>

#include "gerber/block_meaning.h"
#include "gerber/coordinates.h"
#include "gerber/gerber_pass.h"
#include "plot/aperture.h"
#include "plot/arc.h"
#include "plot/character_size.h"
#include "plot/flash.h"
#include "plot/label.h"
#include "plot/track.h"

namespace {

bool present(float value, float absent) {
    return value != absent;
}

const std::string kPlotStep = "plotting";

// A G value not listed here changes nothing, so direction and quadrant mode hold until a later
// block sets them.
void applyGcode(PlotState& state, float g) {
    if (g == 2 || g == 20 || g == 21) state.arcDirection = 0;
    if (g == 3 || g == 30 || g == 31) state.arcDirection = 1;
    if (g == 74) state.quadrantMode = 0;
    if (g == 75) state.quadrantMode = 1;
}

// A block's move, worked out before anything of the block is sent.
struct BlockMove {
    // Chooses which of the two plans below is filled; the other stays empty.
    bool arc = false;
    float x = 0, y = 0;
    ArcMoves arcMoves;
    TrackMoves trackMoves;
};

// Must run after the block's shutter word, aperture and G word are in the plot state, because the
// plan is made from that state.
BlockMove planMove(const KpxContext& context, const ParsedBlock& block) {
    const PlotState& state = context.plotState;
    const float divisor = option(context, kCoordinateDivisor);
    const std::string& name = context.gerberFile.name;
    const auto convert = [&](float value) {
        return present(value, kAbsentCoord) ? convertCoordinate(value, divisor, name) : 0;
    };
    BlockMove move;
    // A coordinate the block leaves out keeps the head's value: from 4000, 2000 the block X5000
    // ends at 5000, 2000.
    const BlockPoint end = moveEnd(state.head, block, divisor, name);
    move.x = end.x;
    move.y = end.y;
    move.arc = hasCentreOffset(block);
    if (move.arc) {
        move.arcMoves = planArc(context, move.x, move.y, convert(block.i), convert(block.j));
    } else {
        move.trackMoves = planTrack(context, move.x, move.y);
    }
    return move;
}

void makeMove(KpxContext& context, const BlockMove& move) {
    if (move.arc) {
        sendArc(context, move.arcMoves, move.x, move.y);
    } else {
        sendTrack(context, move.trackMoves, move.x, move.y);
    }
    showPosition(context.console.screen, context.plotState.head.x, context.plotState.head.y);
}

void plotBlock(KpxContext& context, const BlockText& text, const ParsedBlock& block) {
    PlotState& state = context.plotState;
    Screen& screen = context.console.screen;
    // The window shows what D01 and D02 set; a flash closes the shutter unshown.
    const ShutterWord word = takeShutterWord(state.head, block);
    if (word == ShutterWord::kOpen) showShutter(screen, true);
    if (word == ShutterWord::kClose) showShutter(screen, false);
    // A comment's other words do nothing; its flash and its end code still act.
    if (isComment(block)) return;
    bool newAperture = false;
    // Only notes here that a change is due. Its commands wait until the move has been planned.
    if (selectsAperture(block)) {
        newAperture = chooseAperture(context, block.d);
        showDcode(screen, block.d, DcodeForm::kSelected);
    }
    // Comes before planning so that a G02 or G75 governs the arc of its own block.
    applyGcode(state, block.g);
    // The move is worked out, with the aperture the block selects, before anything of
    // the block is sent: a block whose drawing overflows stops the plot unexposed.
    std::optional<BlockMove> move;
    if (movesHead(block)) move = planMove(context, block);
    if (newAperture) changeAperture(context);
    // M is also handed to writeLabel, so it can set both the size and the direction of a label in
    // the same block.
    if (block.m >= 50 && block.m <= 54) setCharacterSize(context, block.m);
    if (move) makeMove(context, *move);
    if ((block.g == 56 || block.g == 58) && block.d != 100)
        writeLabel(context, text.view(), block.m);
}

void endOfFile(KpxContext& context) {
    PlotterLink& link = context.link;
    sendCommand(link, "PU;");
    // This pen-up is sent directly, so the record of the last pen command has to be set by hand to
    // match.
    context.plotState.penUp = true;
    // The hole pass sends a scaling of its own, so the whole-film scaling must follow it. It finds
    // the flashes in the file even when the operator skipped before the first block, so the file
    // may be closed only afterwards.
    if (option(context, kHoleInPad) == 1) holePass(context);
    sendWholeFilmScaling(link, option(context, kMirror) != 0);
    sendCommand(link, "PA0,0;");
    flushLink(link);
    closeRecordFile(context.gerberFile);
    soundTone(context.console.terminal);
}

}  // namespace

OperatorAnswer runPlotPass(KpxContext& context) {
    // Also drops a stop request: after an "S" it is still 1, and would raise the question again in
    // the next file.
    context.plotState = PlotState{};
    selectAperture(context, 0);
    OperatorAnswer answer = OperatorAnswer::kGoOn;
    const auto askOperator = [&](const GerberReader& reader) {
        answer = operatorCheck(context.console, context.plotState, passProgress(reader));
        return answer == OperatorAnswer::kGoOn;
    };
    const auto plotOne = [&](const BlockText& text, ParsedBlock& block) {
        plotBlock(context, text, block);
        // Painted after the move, so the exposure lands on the block's end point, and outside
        // plotBlock, whose early return for comments would otherwise lose a comment's flash.
        if (flashes(block)) paintFlash(context);
    };
    runGerberPass<ParsedBlock>(context.reader, context.gerberFile, kPlotStep, PassEnd::kStopCode,
                               askOperator, plotOne);
    if (answer == OperatorAnswer::kEndProgram) return answer;
    endOfFile(context);
    return answer;  // kSkipToEnd after an "S", else kGoOn
}

void sendWholeFilmScaling(PlotterLink& link, bool mirrored) {
    const std::string width = std::to_string(kFilmWidth);
    const std::string height = std::to_string(kFilmHeight);
    sendCommand(link, "IP0,0," + width + "," + height + ";");
    // IP takes two corners but SC takes the X range and then the Y range, so the same four numbers
    // stand in a different order.
    sendCommand(link, "SC0," + width + ",0," + height + ";");
    sendCommand(link, mirrored ? "PU;PA" + width + ",0;" : "PU;PA0,0;");
}
