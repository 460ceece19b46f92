/*
 * Turns flash positions into plotter commands in two ways. paintFlash takes the position and pad
 * kind from the plot state, so the move of the block must already be done, and it leaves the
 * shutter closed there. holePass reads the Gerber file again and follows the coordinates in its
 * own two variables, with one aperture for all its marks.
 */
#include "plot/flash.h"

#include <cmath>
#include <string>

#include "gerber/coordinates.h"
#include "gerber/gerber_pass.h"
#include "platform/number_text.h"
#include "plot/aperture.h"
#include "plot/plot_window.h"

namespace {

constexpr float kHoleApertureKind = 7;
const std::string kHoleStep = "making the holes";

// Null means that the kind has no circle, which lets paintFlash look up and test in one condition
// and send nothing more than the positioning.
const char* circleFor(float padKind) {
    if (padKind == 20) return "CI12,45;";
    if (padKind == 21) return "CI25,45;";
    if (padKind == 22) return "CI37,30;";
    if (padKind == 23 || padKind == 200) return "CI50,30;";
    if (padKind == 24) return "CI75,18;";
    return nullptr;
}

std::string at(float x, float y) {
    return numberText(x) + "," + numberText(y) + ";";
}

}  // namespace

void paintFlash(KpxContext& context) {
    PlotState& state = context.plotState;
    const float x = state.currentX;
    const float y = state.currentY;
    if (option(context, kQuality) == 0) {
        sendCommand(context.link, "PU;PA" + at(x + 10, y + 10) + "PA" + at(x, y));
    } else {
        sendCommand(context.link, "PU;PA" + at(x, y));
    }

    const float kind = state.selectedPadKind;
    if (kind >= 1 && kind <= kApertureClasses) {
        const auto& aperture =
            context.settings.apertureTable[apertureRow(state.activeApertureClass)];
        // Counts 2 and 3 give 2 + 1 + 3 = 6 pen-downs. Counts need not be whole: 0.5 and 0.9 give
        // 2.4, so two pen-downs, and -1 with -1 gives -1, so none.
        const double exposures =
            static_cast<double>(aperture[kFirstExposure]) + 1 + aperture[kSecondExposure];
        for (double n = 1; n <= exposures; ++n)
            sendCommand(context.link, "PD;");
        sendCommand(context.link, "PU;");
    } else if (const char* circle = circleFor(kind)) {
        sendCommand(context.link, circle);
    }

    state.shutterOpen = 0;
    state.penUp = true;  // the positioning's "PU", and the exposures end with "PU;"
    ++state.flashCount;
    showFlashCount(context.console.screen, state.flashCount);
}

void holePass(KpxContext& context) {
    Screen& screen = context.console.screen;
    for (int dcode = 10; dcode <= kHighestDcode; ++dcode) {
        if (context.dcodeTable[dcode] == kHoleApertureKind) {
            selectAperture(context, static_cast<float>(dcode));
            // The lowest matching D-code wins. Without a match nothing is selected and the holes
            // are made with the aperture already active.
            break;
        }
    }
    const float divisor = option(context, kCoordinateDivisor);
    const std::string& name = context.gerberFile.name;
    float x = context.plotState.currentX;
    float y = context.plotState.currentY;
    const auto progress = [&](const GerberReader& reader) {
        showProgress(screen, passProgress(reader));
        flushIfDue(context.console);
        return true;
    };
    const auto holeAt = [&](const BlockText& /*text*/, const ParsedBlock& block) {
        // Coordinates carry over from block to block, so each axis changes only when its word is
        // present. Blocks without D03 must update them too: after X-50D02, a block Y700D03 marks
        // -50, 700.
        if (block.x != kAbsentCoord) x = convertCoordinate(block.x, divisor, name);
        if (block.y != kAbsentCoord) y = convertCoordinate(block.y, divisor, name);
        if (block.d == 3) sendCommand(context.link, "PA" + at(x, y) + "PD;PU;");
    };
    runGerberPass<ParsedBlock>(context.reader, context.gerberFile, kHoleStep, PassEnd::kStopCode,
                               progress, holeAt);
}
