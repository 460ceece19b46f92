#include "translator/layer_form.h"

#include <array>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "screens/title_box.h"
#include "screens/window_frame.h"
#include "translator/typed_line.h"

namespace {

// The two windows of the form, one under the other, and the "Date Format" box.
constexpr int kFormLeft = 4;
constexpr int kFormWidth = 38;
constexpr int kDateFormatLeft = 50;
constexpr int kDateFormatWidth = 21;

// A name is typed from column 15 of its row up to the window's inner edge.
constexpr int kNameColumn = 15;
// The width is 4 + 38 - 1 - 15 = 26, columns 15 to 40, which keeps typing off the frame at column
// 41; 25 characters fit before the cursor's cell makes the text scroll.
constexpr TypedField kOutputNameField{5, kNameColumn, kFormLeft + kFormWidth - 1 - kNameColumn};
constexpr TypedField kDivisorField{7, 52, kDateFormatLeft + kDateFormatWidth - 1 - 52};

// Slot 1 gives row 10 and slot 8 row 17; drawForm places the labels by the same 9 + slot, so both
// must change together.
constexpr TypedField layerNameField(int slot) {
    return {9 + slot, kNameColumn, kFormLeft + kFormWidth - 1 - kNameColumn};
}

void drawForm(Screen& screen, const KtxContext& context) {
    // Two windows, one under the other, with one shadow.
    setColours(screen, 7, 1);
    drawWindow(screen, 2, kFormLeft, kFormWidth, 6, "        Output PCB Filename         ");
    drawWindow(screen, 7, kFormLeft, kFormWidth, 18, "        Input Layer Filename        ");

    // Writes the titles again in a brighter colour: column 13 is the left edge 4, one frame cell
    // and the title's eight blanks, so the letters fall on the same cells.
    setColours(screen, 15, 1);
    writeAt(screen, 3, 13, "Output PCB Filename");
    writeAt(screen, 8, 13, "Input Layer Filename");

    setColours(screen, 14, 1);
    writeAt(screen, 5, 6, "PCB    :");
    for (int slot = 1; slot <= kLayerSlots; ++slot) {
        const LayerEntry& layer = context.layers[slot];
        writeAt(screen, 9 + slot, layer.labelColumn, layer.formLabel);
    }

    drawShadow(screen, 2, kFormLeft, kFormWidth, 18);
}

void drawDateFormatBox(Screen& screen) {
    setColours(screen, 7, 1);
    drawWindow(screen, 4, kDateFormatLeft, kDateFormatWidth, 8, "    Date Format    ");
    setColours(screen, 15, 1);
    writeAt(screen, 5, 55, "Date Format");
    drawShadow(screen, 4, kDateFormatLeft, kDateFormatWidth, 8);
}

}  // namespace

void editLayerFiles(KtxContext& context, const LayerFormStart& start) {
    Screen& screen = context.console.screen;
    drawTitleBox(screen, kKtxBanner);
    drawForm(screen, context);

    setColours(screen, 14, 1);
    // A form filled from a board job is shown filled before the first field is typed.
    std::array<std::vector<Cell>, kLayerSlots + 1> shownOver{};
    for (int slot = 1; slot <= kLayerSlots; ++slot) {
        const std::string& name = start.fileNames[static_cast<std::size_t>(slot)];
        if (!name.empty())
            shownOver[static_cast<std::size_t>(slot)] = showTypedStart(screen, layerNameField(slot), name);
    }
    context.console.step = "typing the layer file names";
    context.outputFileName = readTypedText(context.console, kOutputNameField, start.outputFileName);
    for (int slot = 1; slot <= kLayerSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        context.layers[slot].fileName =
            readTypedText(context.console, layerNameField(slot), start.fileNames[at], shownOver[at]);
    }

    // The divisor box appears only once every layer has been answered.
    drawDateFormatBox(screen);
    setColours(screen, 14, 1);
    context.console.step = "typing the Date Format divisor";
    context.coordinateDivisor = readTypedNumber(context.console, kDivisorField, start.divisor);
}

void drawStatusBox(KtxContext& context) {
    Screen& screen = context.console.screen;
    setColours(screen, 1, 7);
    writeAt(screen, 2, 40, "╔═════════════════════════════════════╗");
    writeAt(screen, 3, 40, "║  PCB File      :                    ║");
    writeAt(screen, 4, 40, "║  Gerber File   :                    ║");
    writeAt(screen, 5, 40, "║  Layer         :                    ║");
    writeAt(screen, 6, 40, "║  Date Format   :                    ║");
    writeAt(screen, 7, 40, "╚═════════════════════════════════════╝");
}

void showLayerStatus(KtxContext& context, int slot) {
    Screen& screen = context.console.screen;
    setColours(screen, 1, 7);
    // Column 59 lies one blank past the colons at column 57; row 3, the PCB file, is not filled
    // here.
    moveCursor(screen, 4, 59);
    // A typed name is UTF-8: shown with the glyphs its echo showed.
    writeText(screen, context.layers[slot].fileName);
    moveCursor(screen, 5, 59);
    writeBytes(screen, context.layers[slot].statusLabel);
    moveCursor(screen, 6, 59);
    writeBytes(screen, screenNumber(context.coordinateDivisor));
}
