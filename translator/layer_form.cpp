#include "translator/layer_form.h"

#include <string>

#include "screens/title_box.h"
#include "platform/number_text.h"
#include "translator/typed_line.h"

namespace {

void drawForm(Screen& screen, const TranslatorContext& context) {
    setColours(screen, 7, 1);
    const char* const frame[] = {
        "┌────────────────────────────────────┐", "│        Output PCB Filename         │",
        "├────────────────────────────────────┤", "│ PCB    :                           │",
        "└────────────────────────────────────┘", "┌────────────────────────────────────┐",
        "│        Input Layer Filename        │", "├────────────────────────────────────┤",
        "│ Top    :                           │", "│ Mid 1  :                           │",
        "│ Mid 2  :                           │", "│ Mid 3  :                           │",
        "│ Mid 4  :                           │", "│*Bottem :                           │",
        "│ Top Ovl:                           │", "│ Bot Ovl:                           │",
        "└────────────────────────────────────┘",
    };
    int row = 2;
    for (const char* line : frame)
        writeAt(screen, row++, 4, line);

    setColours(screen, 15, 1);
    writeAt(screen, 3, 13, "Output PCB Filename");
    writeAt(screen, 8, 13, "Input Layer Filename");

    setColours(screen, 14, 1);
    writeAt(screen, 5, 6, "PCB    :");
    for (int slot = 1; slot <= kLayerSlots; ++slot) {
        const LayerEntry& layer = context.layers[slot];
        writeAt(screen, 9 + slot, layer.labelColumn, layer.formLabel);
    }

    setColours(screen, 0, 0);
    for (int shadowRow = 3; shadowRow <= 19; ++shadowRow)
        writeAt(screen, shadowRow, 42, " ");
    writeAt(screen, 19, 5, std::string(37, ' '));
}

void drawDateFormatBox(Screen& screen) {
    setColours(screen, 7, 1);
    writeAt(screen, 4, 50, "┌───────────────────┐");
    writeAt(screen, 5, 50, "│    Date Format    │");
    writeAt(screen, 6, 50, "├───────────────────┤");
    writeAt(screen, 7, 50, "│                   │");
    writeAt(screen, 8, 50, "└───────────────────┘");
    setColours(screen, 15, 1);
    writeAt(screen, 5, 55, "Date Format");
    setColours(screen, 0, 0);
    for (int row = 5; row <= 9; ++row)
        writeAt(screen, row, 71, " ");
    writeAt(screen, 9, 51, std::string(20, ' '));
}

}  // namespace

void editLayerFiles(TranslatorContext& context) {
    Screen& screen = context.console.screen;
    drawTitleBox(screen, kKtxBanner);
    drawForm(screen, context);

    setColours(screen, 14, 1);
    context.outputFileName = readTypedText(context.console, 5, 15);
    for (int slot = 1; slot <= kLayerSlots; ++slot) {
        context.layers[slot].fileName = readTypedText(context.console, 9 + slot, 15);
    }

    // The divisor box appears only once every layer has been answered.
    drawDateFormatBox(screen);
    setColours(screen, 14, 1);
    context.coordinateDivisor = readTypedNumber(context.console, 7, 52);
}

void drawStatusBox(TranslatorContext& context) {
    Screen& screen = context.console.screen;
    setColours(screen, 1, 7);
    writeAt(screen, 2, 40, "╔═════════════════════════════════════╗");
    writeAt(screen, 3, 40, "║  PCB File      :                    ║");
    writeAt(screen, 4, 40, "║  Gerber File   :                    ║");
    writeAt(screen, 5, 40, "║  Layer         :                    ║");
    writeAt(screen, 6, 40, "║  Date Format   :                    ║");
    writeAt(screen, 7, 40, "╚═════════════════════════════════════╝");
}

void showLayerStatus(TranslatorContext& context, int slot) {
    Screen& screen = context.console.screen;
    setColours(screen, 1, 7);
    moveCursor(screen, 4, 59);
    writeBytes(screen, context.layers[slot].fileName);
    moveCursor(screen, 5, 59);
    writeBytes(screen, context.layers[slot].statusLabel);
    moveCursor(screen, 6, 59);
    writeBytes(screen, screenNumber(context.coordinateDivisor));
}
