#include "translator/pcb_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

// The text of a number of the records, kept while its value stays: a track starts
// where the one before it ended, and widths, sizes and the layer seldom change, so most
// numbers of a PCB file are copied instead of written anew. Only short texts are kept
// (shortNumberText), in a register's worth of bytes.
struct KeptNumber {
    std::uint32_t bits = 0xFFFFFFFF;  // a NaN, which no record holds: nothing kept yet
    std::uint64_t bytes = 0;
    int length = 0;
};

// Writes `value` at `out`, which has room for kNumberTextRoom characters, and keeps
// its text in `kept` when it is short; gives the end of what was written. Kept out of
// line, so that the copy of a kept text stays small enough to be inlined.
[[gnu::noinline]] char* writeNewNumber(char* out, KeptNumber& kept, float value) {
    if (!shortNumberText(value, kept.bytes, kept.length)) {
        kept.bits = 0xFFFFFFFF;
        return writeNumberText(out, value);
    }
    kept.bits = std::bit_cast<std::uint32_t>(value);
    std::memcpy(out, &kept.bytes, sizeof kept.bytes);
    return out + kept.length;
}

// Writes `value` at `out` as writeNewNumber does, from `kept` when it holds that value.
char* writeKeptNumber(char* out, KeptNumber& kept, float value) {
    if (std::bit_cast<std::uint32_t>(value) != kept.bits) return writeNewNumber(out, kept, value);
    std::memcpy(out, &kept.bytes, sizeof kept.bytes);
    return out + kept.length;
}

// The kept texts of one translation: X and Y of the point reached, and one for each
// number of a record that seldom changes.
struct KeptNumbers {
    KeptNumber x, y, width, layer, xSize, ySize, shape;
};

// A record is built in one buffer, a number at a time, and goes out in one piece.
class RecordText {
  public:
    explicit RecordText(std::string_view head) {
        end_ = std::copy(head.begin(), head.end(), text_);
    }
    void add(KeptNumber& kept, float value) { end_ = writeKeptNumber(end_, kept, value); }
    void writeTo(ReplacementFile& output, std::string_view tail) {
        end_ = std::copy(tail.begin(), tail.end(), end_);
        writeLines(output, std::string_view(text_, static_cast<std::size_t>(end_ - text_)));
    }

  private:
    char text_[16 + 6 * kNumberTextRoom + 16];
    char* end_;
};

void writeTrackRecord(ReplacementFile& output, KeptNumbers& kept, float startX, float startY,
                      float endX, float endY, float width, int layer) {
    RecordText record("FT\r\n");
    record.add(kept.x, startX);
    record.add(kept.y, startY);
    record.add(kept.x, endX);
    record.add(kept.y, endY);
    record.add(kept.width, width);
    record.add(kept.layer, static_cast<float>(layer));
    record.writeTo(output, " 1\r\n");
}

void writePadRecord(ReplacementFile& output, KeptNumbers& kept, float x, float y,
                    const DcodeShape& shape) {
    RecordText record("FP\r\n");
    record.add(kept.x, x);
    record.add(kept.y, y);
    record.add(kept.xSize, shape.xSize);
    record.add(kept.ySize, shape.ySize);
    record.add(kept.shape, shape.shape);
    record.writeTo(output, " 30 1 13\r\n0\r\n");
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
    KeptNumbers kept;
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
                    writeTrackRecord(output, kept, lastX, lastY, newX, newY, shape.xSize, slot);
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
                writePadRecord(output, kept, lastX, lastY,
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
