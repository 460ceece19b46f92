#include "translator/pcb_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "gerber/block_meaning.h"
#include "gerber/gerber_pass.h"
#include "gerber/gerber_reader.h"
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
// (shortNumberText), in a register's worth of bytes, in two forms: as the first number
// of a line, and after another number, where a negative one has a blank before its
// "-", so that a reader splitting the line at blanks does not take " 100-200" for one.
struct KeptNumber {
    std::uint32_t bits = 0xFFFFFFFF;  // a NaN, which no record holds: nothing kept yet
    std::uint64_t bytes = 0;
    std::uint64_t parted = 0;  // the form after another number
    int length = 0;
    int partedLength = 0;
};

// Writes `value` at `out`, which has room for kNumberTextRoom characters, and keeps
// its texts in `kept` when they are short; gives the end of what was written. Kept out
// of line, so that the copy of a kept text stays small enough to be inlined.
[[gnu::noinline]] char* writeNewNumber(char* out, KeptNumber& kept, float value) {
    if (!shortNumberText(value, kept.bytes, kept.length)) {
        kept.bits = 0xFFFFFFFF;
        return writeNumberText(out, value);
    }
    const bool negative = value < 0;
    // A blank and eight characters are more than a register holds.
    kept.bits = negative && kept.length == 8 ? 0xFFFFFFFF : std::bit_cast<std::uint32_t>(value);
    kept.parted = negative ? (kept.bytes << 8) | ' ' : kept.bytes;
    kept.partedLength = kept.length + negative;
    std::memcpy(out, &kept.bytes, sizeof kept.bytes);
    return out + kept.length;
}

// Writes `value` at `out` as writeNewNumber does, from `kept` when it holds that value.
// With `after` (the value follows another number of its line) a negative value has a
// blank before it; the copy of a kept text costs no more for that.
template <bool after>
char* writeKeptNumber(char* out, KeptNumber& kept, float value) {
    if (std::bit_cast<std::uint32_t>(value) != kept.bits) {
        if (after) {
            *out = ' ';
            out += value < 0;
        }
        return writeNewNumber(out, kept, value);
    }
    if (after) {
        std::memcpy(out, &kept.parted, sizeof kept.parted);
        return out + kept.partedLength;
    }
    std::memcpy(out, &kept.bytes, sizeof kept.bytes);
    return out + kept.length;
}

// The kept texts of one translation: X and Y of the point reached, and one for each
// number of a record that seldom changes.
struct KeptNumbers {
    KeptNumber x, y, width, layer, xSize, ySize, shape;
};

// The records of a layer are built one after the other in a buffer of their own and go
// to the PCB file 64 KiB at a time: a record copied out just after it was written, a
// number at a time, would wait for those small writes to finish.
class RecordLines {
  public:
    explicit RecordLines(ReplacementFile& output)
        : output_(output), bytes_(kSendAt + kRecordRoom) {}

    // Starts a record with `head`; add its first number and then the others, then end
    // it with `tail`.
    void start(std::string_view head) {
        at_ = std::copy(head.begin(), head.end(), bytes_.data() + used_);
    }
    void first(KeptNumber& kept, float value) { at_ = writeKeptNumber<false>(at_, kept, value); }
    void add(KeptNumber& kept, float value) { at_ = writeKeptNumber<true>(at_, kept, value); }
    void end(std::string_view tail) {
        at_ = std::copy(tail.begin(), tail.end(), at_);
        used_ = static_cast<std::size_t>(at_ - bytes_.data());
        if (used_ >= kSendAt) send();
    }

    // Hands what was built to the PCB file.
    void send() {
        writeLines(output_, std::string_view(bytes_.data(), used_));
        used_ = 0;
    }

  private:
    static constexpr std::size_t kSendAt = 64 * 1024;
    static constexpr std::size_t kRecordRoom = 16 + 6 * (1 + kNumberTextRoom) + 16;

    ReplacementFile& output_;
    std::vector<char> bytes_;
    std::size_t used_ = 0;
    char* at_ = nullptr;
};

void writeTrackRecord(RecordLines& lines, KeptNumbers& kept, float startX, float startY, float endX,
                      float endY, float width, int layer) {
    lines.start("FT\r\n");
    lines.first(kept.x, startX);
    lines.add(kept.y, startY);
    lines.add(kept.x, endX);
    lines.add(kept.y, endY);
    lines.add(kept.width, width);
    lines.add(kept.layer, static_cast<float>(layer));
    lines.end(" 1\r\n");
}

void writePadRecord(RecordLines& lines, KeptNumbers& kept, float x, float y,
                    const DcodeShape& shape) {
    lines.start("FP\r\n");
    lines.first(kept.x, x);
    lines.add(kept.y, y);
    lines.add(kept.xSize, shape.xSize);
    lines.add(kept.ySize, shape.ySize);
    lines.add(kept.shape, shape.shape);
    lines.end(" 30 1 13\r\n0\r\n");
}

// Translates one layer file into `output`; adds its records to `counts`.
void translateLayer(KtxContext& context, int slot, RecordFile& file, ReplacementFile& output,
                    TranslationCounts& counts) {
    const float divisor = context.coordinateDivisor;
    PassFigures figures;
    figures.fileLength = file.length;
    std::int64_t blocks = 0;
    ModalState pen;  // the pen is down while the shutter is open
    std::int64_t trackCount = 0, flashCount = 0;
    KeptNumbers kept;
    RecordLines lines(output);
    const auto noteStart = [&](const GerberReader& reader) {
        passBlockStarts(context.console, reader, figures, blocks, showTranslatingFigures);
        return true;
    };
    const auto translateBlock = [&](const BlockText& /*text*/, const ParsedBlock& block) {
        takeShutterWord(pen, block);
        if (selectsAperture(block)) {
            context.currentDcode = block.d;
            figures.dcode = block.d;
        }
        if (movesHead(block)) {
            const BlockPoint end = moveEnd(pen, block, divisor, file.name);
            if (pen.shutterOpen) {
                const DcodeShape& shape =
                    context.dcodeShapes[static_cast<int>(context.currentDcode)];
                writeTrackRecord(lines, kept, pen.x, pen.y, end.x, end.y, shape.xSize, slot);
                figures.trackCount = ++trackCount;
            }
            pen.x = end.x;
            pen.y = end.y;
            figures.x = pen.x;
            figures.y = pen.y;
        }
        // A flash of a comment counts too, and makes a pad on the pad layer.
        if (flashes(block)) {
            if (slot == kPadSlot) {
                writePadRecord(lines, kept, pen.x, pen.y,
                               context.dcodeShapes[static_cast<int>(context.currentDcode)]);
            }
            figures.flashCount = ++flashCount;
        }
    };
    // A layer is translated whole: an M02 in it does not end it.
    runGerberPass<ParsedBlock>(file, kStep, PassEnd::kEndMark, noteStart, translateBlock);
    lines.send();
    showTranslatingFigures(context.console.screen, figures);
    counts.trackRecords += trackCount;
    // Every flash of the pad layer is a pad record, those of comment blocks too.
    if (slot == kPadSlot) counts.padRecords += flashCount;
}

}  // namespace

TranslationCounts translateLayers(KtxContext& context) {
    Screen& screen = context.console.screen;
    drawStatusBox(context);
    const std::string step = "creating the PCB file";
    if (context.outputFileName.empty()) {
        // A file of no name cannot be opened; the report names the field left empty.
        throw FatalError(ErrorCode::kCannotOpen, "",
                         "the \"PCB\" field of the first screen is empty", step);
    }
    ReplacementFile output = beginReplacement(context.outputFileName, step);
    TranslationCounts counts;
    writeLine(output, kPcbHeader);
    setColours(screen, 1, 7);
    moveCursor(screen, 3, 59);
    writeText(screen, context.outputFileName);  // typed: UTF-8, shown as the echo showed it
    for (int slot = 1; slot <= kLayerSlots; ++slot) {
        const std::string& name = context.layers[slot].fileName;
        if (name.empty()) continue;
        showLayerStatus(context, slot);
        RecordFile file = openLayerFile(name, kStep);
        drawTranslatingPanel(screen);
        translateLayer(context, slot, file, output, counts);
        if (!layerFileMissing(file)) {
            ++counts.layerFiles;
        } else {
            if (!counts.missingFiles.empty()) counts.missingFiles += ", ";
            counts.missingFiles += name;
        }
    }
    commitReplacement(output);
    return counts;
}
