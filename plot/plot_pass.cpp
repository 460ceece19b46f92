/*
 * Plots one Gerber file, block by block, and then gives the film back. Each block first changes
 * the plot state, then has its move planned, and only then sends commands; a D03 block ends with
 * paintFlash. Position, shutter, arc direction and aperture live in the plot state and carry over
 * to later blocks. The operator can break the pass off, and the answer decides whether the closing
 * steps still run.
 */
#include "plot/plot_pass.h"

#include <optional>
#include <string>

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

// Codes not listed leave both settings alone, so a direction or quadrant mode holds until another
// block changes it.
void applyGcode(PlotState& state, float g) {
    if (g == 2 || g == 20 || g == 21) state.arcDirection = 0;
    if (g == 3 || g == 30 || g == 31) state.arcDirection = 1;
    if (g == 74) state.quadrantMode = 0;
    if (g == 75) state.quadrantMode = 1;
}

// A block's move, worked out before anything of the block is sent.
struct BlockMove {
    // Tells which of the two plans was filled; the other stays empty.
    bool arc = false;
    float x = 0, y = 0;
    ArcMoves arcMoves;
    TrackMoves trackMoves;
};

BlockMove planMove(const KpxContext& context, const ParsedBlock& block) {
    const PlotState& state = context.plotState;
    const float divisor = option(context, kCoordinateDivisor);
    const std::string& name = context.gerberFile.name;
    const auto convert = [&](float value, float otherwise) {
        return present(value, kAbsentCoord) ? convertCoordinate(value, divisor, name) : otherwise;
    };
    BlockMove move;
    move.x = convert(block.x, state.currentX);
    move.y = convert(block.y, state.currentY);
    move.arc = present(block.i, kAbsentCoord) || present(block.j, kAbsentCoord);
    if (move.arc) {
        move.arcMoves = planArc(context, move.x, move.y, convert(block.i, 0), convert(block.j, 0));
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
    showPosition(context.console.screen, context.plotState.currentX, context.plotState.currentY);
}

// The order matters: the D and G words come first because the plan reads the state they set, and
// the aperture and character size are sent before the move and label that use them.
void plotBlock(KpxContext& context, const BlockText& text, const ParsedBlock& block) {
    PlotState& state = context.plotState;
    Screen& screen = context.console.screen;
    bool newAperture = false;
    if (block.d == 1) {
        state.shutterOpen = 1;
        showShutter(screen, true);
    } else if (block.d == 2) {
        state.shutterOpen = 0;
        showShutter(screen, false);
    } else if (block.d == 3) {
        // The head goes to a flash with the shutter closed, whatever was being drawn:
        // the move is no track across the film. The flash keeps it closed, unshown.
        state.shutterOpen = 0;
    } else if (block.d >= 10 && block.d <= kHighestDcode) {
        // Only chosen here; its commands wait for changeAperture, after the plan has succeeded.
        newAperture = chooseAperture(context, block.d);
        showDcode(screen, block.d, DcodeForm::kSelected);
    }
    applyGcode(state, block.g);
    // The move is worked out, with the aperture the block selects, before anything of
    // the block is sent: a block whose drawing overflows stops the plot unexposed.
    std::optional<BlockMove> move;
    if (present(block.x, kAbsentCoord) || present(block.y, kAbsentCoord)) {
        move = planMove(context, block);
    }
    if (newAperture) changeAperture(context);
    if (block.m >= 50 && block.m <= 54) setCharacterSize(context, block.m);
    if (move) makeMove(context, *move);
    // Comes after the move, so the label starts at the block's own position.
    if ((block.g == 56 || block.g == 58) && block.d != 100)
        writeLabel(context, text.view(), block.m);
}

// The hole pass must run before the whole-film scaling, since its positions are in the file's own
// scaling, and before the file is closed, since it reads the file again.
void endOfFile(KpxContext& context) {
    PlotterLink& link = context.link;
    sendCommand(link, "PU;");
    context.plotState.penUp = true;
    if (option(context, kHoleInPad) == 1) holePass(context);
    sendWholeFilmScaling(link, option(context, kMirror) != 0);
    sendCommand(link, "PA0,0;");
    flushLink(link);
    closeRecordFile(context.gerberFile);
    soundTone(context.console.terminal);
}

}  // namespace

OperatorAnswer runPlotPass(KpxContext& context) {
    context.plotState = PlotState{};
    // Follows the reset, which would otherwise wipe out what is selected here.
    selectAperture(context, 0);
    OperatorAnswer answer = OperatorAnswer::kGoOn;
    const auto askOperator = [&](const GerberReader& reader) {
        answer = operatorCheck(context.console, context.plotState, passProgress(reader));
        // False stops the pass for both other answers; the kept answer tells them apart
        // afterwards.
        return answer == OperatorAnswer::kGoOn;
    };
    const auto plotOne = [&](const BlockText& text, ParsedBlock& block) {
        // A G04 block is a comment: only its flash and its end code act.
        if (block.g != 4) plotBlock(context, text, block);
        // Runs after plotBlock has moved to the block's position. For a G04 block there was no
        // move, so the flash falls on the previous position.
        if (block.d == 3) paintFlash(context);
    };
    runGerberPass<ParsedBlock>(context.reader, context.gerberFile, kPlotStep, PassEnd::kStopCode,
                               askOperator, plotOne);
    // Ending the program skips endOfFile, so on this path the file is not closed here; after a
    // skip the closing steps still run.
    if (answer == OperatorAnswer::kEndProgram) return answer;
    endOfFile(context);
    return answer;  // kSkipToEnd after an "S", else kGoOn
}

// Both commands span 17272 by 11880, so one user unit equals one plotter unit. IP takes two
// corners, but SC takes both X limits and then both Y limits, hence the different places of the
// zeros.
void sendWholeFilmScaling(PlotterLink& link, bool mirrored) {
    const std::string width = std::to_string(kFilmWidth);
    const std::string height = std::to_string(kFilmHeight);
    sendCommand(link, "IP0,0," + width + "," + height + ";");
    sendCommand(link, "SC0," + width + ",0," + height + ";");
    sendCommand(link, mirrored ? "PU;PA" + width + ",0;" : "PU;PA0,0;");
}
