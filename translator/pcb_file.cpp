#include "translator/pcb_file.h"

#include <cstdint>

#include "gerber/coordinates.h"
#include "gerber/gerber_reader.h"
#include "gerber/word_parser.h"
#include "platform/error_report.h"
#include "platform/number_text.h"
#include "platform/replacement_file.h"
#include "translator/layer_file.h"
#include "translator/layer_form.h"
#include "translator/pass_screen.h"

namespace {

const std::string kStep = "translating the layers";

// Per layer file. The counters are shown only; they are whole numbers so they keep
// counting past the 16.7 million that a float counts exactly.
struct LayerState {
    float lastX = 0;
    float lastY = 0;
    bool penDown = false;
    std::int64_t trackCount = 0;
    std::int64_t flashCount = 0;
};

void drawTranslatingPanel(Screen& screen) {
    drawPassPanel(screen, "Translating", 12, 8);
    const char* const labels[] = {"Progress",   "Arcs     :", "Flash    :", "Tracks   :",
                                  "Drift    :", "X        :", "Y        :"};
    int row = 6;
    for (const char* label : labels) {
        moveCursor(screen, row++, 8);
        writeText(screen, label);
    }
}

void showNumberAt(Screen& screen, double value, int row, int column) {
    moveCursor(screen, row, column);
    writeBytes(screen, screenNumber(value));
}

void translateLayer(TranslatorContext& context, int slot, RecordFile& file,
                    ReplacementFile& output) {
    Screen& screen = context.console.screen;
    const float divisor = context.coordinateDivisor;
    GerberReader reader;
    restartReader(reader, file);
    LayerState state;
    for (;;) {
        showProgress(screen, reader, 6, 18);
        flushIfDue(context.console);
        std::string& text = nextBlock(reader);
        ParsedBlock block;
        if (!parseBlock(text, block)) {
            throw FatalError(ErrorCode::kNumberTooLarge, file.name, "", kStep);
        }
        // A G04 block is a comment: it draws nothing and changes no state, but a D03
        // in it still counts as a flash.
        if (block.g != 4) {
            if (block.d == 1) {
                state.penDown = true;
            } else if (block.d == 2) {
                state.penDown = false;
            } else if (block.d >= 10 && block.d <= kHighestDcode) {
                context.currentDcode = block.d;
                showDcode(screen, block.d, 10, 19);
            }
            if (block.x != kAbsentCoord || block.y != kAbsentCoord) {
                const float newX = block.x != kAbsentCoord
                                       ? convertCoordinate(block.x, divisor, file.name)
                                       : state.lastX;
                const float newY = block.y != kAbsentCoord
                                       ? convertCoordinate(block.y, divisor, file.name)
                                       : state.lastY;
                if (state.penDown) {
                    const DcodeShape& shape =
                        context.dcodeShapes[static_cast<int>(context.currentDcode)];
                    writeLine(output, "FT");
                    writeLine(output, trackRecordLine(state.lastX, state.lastY, newX, newY,
                                                      shape.xSize, slot));
                    ++state.trackCount;
                    showNumberAt(screen, static_cast<double>(state.trackCount), 9, 18);
                }
                state.lastX = newX;
                state.lastY = newY;
                moveCursor(screen, 11, 18);
                writeBytes(screen, "      ");
                moveCursor(screen, 12, 18);
                writeBytes(screen, "      ");
                showNumberAt(screen, state.lastX, 11, 18);
                showNumberAt(screen, state.lastY, 12, 18);
            }
        }
        if (block.d == 3) {
            if (slot == kPadSlot) {
                const DcodeShape& shape =
                    context.dcodeShapes[static_cast<int>(context.currentDcode)];
                writeLine(output, "FP");
                writeLine(output, padRecordLine(state.lastX, state.lastY, shape.xSize,
                                                shape.ySize, shape.shape));
                writeLine(output, "0");
            }
            state.penDown = false;
            ++state.flashCount;
            showNumberAt(screen, static_cast<double>(state.flashCount), 8, 18);
        }
        if (text == kEndMark) return;
    }
}

}  // namespace

std::string trackRecordLine(float startX, float startY, float endX, float endY, float width,
                            int layer) {
    return numberText(startX) + numberText(startY) + numberText(endX) + numberText(endY) +
           numberText(width) + numberText(layer) + " 1";
}

std::string padRecordLine(float x, float y, float xSize, float ySize, float shape) {
    return numberText(x) + numberText(y) + numberText(xSize) + numberText(ySize) +
           numberText(shape) + " 30 1 13";
}

void translateLayers(TranslatorContext& context) {
    Screen& screen = context.console.screen;
    drawStatusBox(context);
    ReplacementFile output = beginReplacement(context.outputFileName, "creating the PCB file");
    writeLine(output, kPcbHeader);
    setColours(screen, 1, 7);
    moveCursor(screen, 3, 59);
    writeBytes(screen, context.outputFileName);
    for (int slot = 1; slot <= kLayerSlots; ++slot) {
        const std::string& name = context.layers[slot].fileName;
        if (name.empty()) continue;
        showLayerStatus(context, slot);
        RecordFile file = openLayerFile(name, kStep);
        drawTranslatingPanel(screen);
        translateLayer(context, slot, file, output);
    }
    commitReplacement(output);
}
