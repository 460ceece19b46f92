#include "translator/pcb_file.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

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

// A record is built in one buffer, a number at a time, and goes out in one piece.
template <std::size_t kNumbers>
void writeRecord(ReplacementFile& output, std::string_view head, const float (&values)[kNumbers],
                 std::string_view tail) {
    char record[16 + kNumbers * kNumberTextRoom + 16];
    char* end = std::copy(head.begin(), head.end(), record);
    for (const float value : values)
        end = writeNumberText(end, value);
    end = std::copy(tail.begin(), tail.end(), end);
    writeLines(output, std::string_view(record, static_cast<std::size_t>(end - record)));
}

void writeTrackRecord(ReplacementFile& output, float startX, float startY, float endX, float endY,
                      float width, int layer) {
    const float values[] = {startX, startY, endX, endY, width, static_cast<float>(layer)};
    writeRecord(output, "FT\r\n", values, " 1\r\n");
}

void writePadRecord(ReplacementFile& output, float x, float y, const DcodeShape& shape) {
    const float values[] = {x, y, shape.xSize, shape.ySize, shape.shape};
    writeRecord(output, "FP\r\n", values, " 30 1 13\r\n0\r\n");
}

void translateLayer(TranslatorContext& context, int slot, RecordFile& file,
                    ReplacementFile& output) {
    const float divisor = context.coordinateDivisor;
    GerberReader reader;
    restartReader(reader, file);
    PassFigures figures;
    figures.fileLength = file.length;
    std::int64_t blocks = 0;
    float lastX = 0, lastY = 0;
    bool penDown = false;
    std::int64_t trackCount = 0, flashCount = 0;
    for (;;) {
        passBlockStarts(context.console, reader, figures, blocks, showTranslatingFigures);
        const BlockText text = nextBlock(reader);
        ParsedBlock block;
        if (!parseBlock(text, block)) {
            throw FatalError(ErrorCode::kNumberTooLarge, file.name, "", kStep);
        }
        // A G04 block is a comment: it draws nothing and changes no state, but a D03
        // in it still counts as a flash.
        if (block.g != 4) {
            if (block.d == 1) {
                penDown = true;
            } else if (block.d == 2) {
                penDown = false;
            } else if (block.d >= 10 && block.d <= kHighestDcode) {
                context.currentDcode = block.d;
                figures.dcode = block.d;
            }
            if (block.x != kAbsentCoord || block.y != kAbsentCoord) {
                const float newX = block.x != kAbsentCoord
                                       ? convertCoordinate(block.x, divisor, file.name)
                                       : lastX;
                const float newY = block.y != kAbsentCoord
                                       ? convertCoordinate(block.y, divisor, file.name)
                                       : lastY;
                if (penDown) {
                    const DcodeShape& shape =
                        context.dcodeShapes[static_cast<int>(context.currentDcode)];
                    writeTrackRecord(output, lastX, lastY, newX, newY, shape.xSize, slot);
                    figures.trackCount = ++trackCount;
                }
                lastX = newX;
                lastY = newY;
                figures.x = lastX;
                figures.y = lastY;
            }
        }
        if (block.d == 3) {
            if (slot == kPadSlot) {
                writePadRecord(output, lastX, lastY,
                               context.dcodeShapes[static_cast<int>(context.currentDcode)]);
            }
            penDown = false;
            figures.flashCount = ++flashCount;
        }
        if (isEndMark(text)) break;
    }
    showTranslatingFigures(context.console.screen, figures);
}

}  // namespace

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
