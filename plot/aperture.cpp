#include "plot/aperture.h"

#include <cmath>
#include <string>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "plot/plot_window.h"

namespace {

// The kind as the report shows it: "pad kind -1".
std::string kindText(float padKind) {
    const std::string text = numberText(padKind);
    return text.front() == ' ' ? text.substr(1) : text;
}

}  // namespace

int apertureRow(float apertureClass) {
    return static_cast<int>(std::nearbyint(apertureClass));
}

bool chooseAperture(KpxContext& context, float dcode) {
    PlotState& state = context.plotState;
    const int code = static_cast<int>(std::nearbyint(dcode));
    const float padKind = context.dcodeTable[code];

    showDcode(context.console.screen, dcode, DcodeForm::kSelecting);

    state.selectedPadKind = padKind;
    // A kind past the last class selects the last class.
    const float apertureClass = padKind >= kApertureClasses ? kApertureClasses : padKind;
    if (apertureClass == state.activeApertureClass || apertureClass == 0) return false;

    if (apertureRow(apertureClass) < 0) {
        // The plotter has no such aperture; carrying on would expose with a wrong one.
        throw FatalError(ErrorCode::kNoApertureClass, "D-code " + std::to_string(code),
                         "pad kind " + kindText(padKind), "selecting an aperture");
    }
    state.activeApertureClass = apertureClass;
    return true;
}

void changeAperture(KpxContext& context) {
    PlotState& state = context.plotState;
    const int row = apertureRow(state.activeApertureClass);

    // The head must stand still before the aperture wheel turns: the plotter answers
    // "OC;" only when it has done everything before it.
    sendCommand(context.link, "PU;OC;");
    state.penUp = true;
    for (int n = 0; n < 3; ++n)
        (void)readNumber(context.link);
    sendCommand(context.link, std::string{7, 7, 7, 7, 1, static_cast<char>(row), ';'});

    const auto& aperture = context.settings.apertureTable[row];
    const float ox = aperture[kOffsetXColumn];
    const float oy = aperture[kOffsetYColumn];
    const std::string corners = numberText(350 - ox) + "," + numberText(300 - oy) + "," +
                                numberText(16922 - ox) + "," + numberText(11580 - oy) + ";";
    sendCommand(context.link, "IP" + corners);

    const float xo = option(context, kXOffsetInch);
    const float yo = option(context, kYOffsetInch);
    const float spanX = context.settings.scaleSpanX;
    const float spanY = context.settings.scaleSpanY;
    const std::string left = numberText(static_cast<float>(0 - 1000 * xo));
    const std::string right = numberText(static_cast<float>(spanX - 1000 * xo));
    const std::string yRange = numberText(static_cast<float>(0 - 1000 * yo)) + "," +
                               numberText(static_cast<float>(spanY - 1000 * yo)) + ";";
    // A mirrored plot runs X from right to left, so the film reads from its back.
    const bool mirrored = option(context, kMirror) != 0;
    sendCommand(context.link,
                "SC" + (mirrored ? right + "," + left : left + "," + right) + "," + yRange);
    sendCommand(context.link, "IW" + corners);
    sendCommand(context.link, "VS" + numberText(aperture[kSpeedColumn]) + ";");
    sendCommand(context.link,
                "PA" + numberText(state.head.x) + "," + numberText(state.head.y) + ";");
}

void selectAperture(KpxContext& context, float dcode) {
    if (chooseAperture(context, dcode)) changeAperture(context);
}
