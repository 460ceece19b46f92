/*
 * Exposes a single pad at the head's position, and in a separate pass over the Gerber file marks
 * the flash positions with the hole aperture. paintFlash reads the pad kind and position from the
 * plot state and updates its pen flag and flash count. holePass follows the coordinates in its own
 * copy of the head, so walking the blocks does not move the one in the plot state.
 */
#include "plot/flash.h"

#include <cmath>
#include <string>

#include "gerber/block_meaning.h"
#include "gerber/gerber_pass.h"
#include "platform/number_text.h"
#include "plot/aperture.h"
#include "plot/plot_window.h"

namespace {

constexpr float kHoleApertureKind = 7;
const std::string kHoleStep = "making the holes";

// A null result means no circle: paintFlash then only positions the head, yet still counts the
// flash.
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
    const float x = state.head.x;
    const float y = state.head.y;
    if (option(context, kQuality) == 0) {
        sendCommand(context.link, "PU;PA" + at(x + 10, y + 10) + "PA" + at(x, y));
    } else {
        sendCommand(context.link, "PU;PA" + at(x, y));
    }

    const float kind = state.selectedPadKind;
    if (kind >= 1 && kind <= kApertureClasses) {
        // The kind only chooses this branch; the row comes from the active aperture class.
        const auto& aperture =
            context.settings.apertureTable[apertureRow(state.activeApertureClass)];
        // Counts of 2 and 3 give 2 + 1 + 3 = 6 exposures. A fraction is cut by the loop (2.4 gives
        // two), and a total below 1 gives none.
        const double exposures =
            static_cast<double>(aperture[kFirstExposure]) + 1 + aperture[kSecondExposure];
        for (double n = 1; n <= exposures; ++n)
            sendCommand(context.link, "PD;");
        sendCommand(context.link, "PU;");
    } else if (const char* circle = circleFor(kind)) {
        // HP-GL's CI lowers the pen itself and lifts it again, so the pen-up state below holds
        // here too.
        sendCommand(context.link, circle);
    }

    state.penUp = true;  // the positioning's "PU", and the exposures end with "PU;"
    ++state.flashCount;
    showFlashCount(context.console.screen, state.flashCount);
}

void holePass(KpxContext& context) {
    Screen& screen = context.console.screen;
    // The lowest matching D-code wins. Without a match nothing is selected and the active aperture
    // makes the holes.
    for (int dcode = 10; dcode <= kHighestDcode; ++dcode) {
        if (context.dcodeTable[dcode] == kHoleApertureKind) {
            selectAperture(context, static_cast<float>(dcode));
            break;
        }
    }
    const float divisor = option(context, kCoordinateDivisor);
    const std::string& name = context.gerberFile.name;
    // The marks start from where the plot left the head.
    ModalState head = context.plotState.head;
    const auto progress = [&](const GerberReader& reader) {
        showProgress(screen, passProgress(reader));
        flushIfDue(context.console);
        return true;
    };
    const auto holeAt = [&](const BlockText& /*text*/, const ParsedBlock& block) {
        // The hole pass looks at no G code: it follows the coordinates of every block,
        // a comment's and a label's too.
        const BlockPoint end = moveEnd(head, block, divisor, name);
        // Moves without a flash must be followed as well, since a later block may give only X or
        // only Y.
        head.x = end.x;
        head.y = end.y;
        if (flashes(block)) sendCommand(context.link, "PA" + at(head.x, head.y) + "PD;PU;");
    };
    runGerberPass<ParsedBlock>(context.reader, context.gerberFile, kHoleStep, PassEnd::kStopCode,
                               progress, holeAt);
}
