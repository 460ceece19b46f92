// Any bytes as a Gerber file: read block by block to the end mark, every block parsed,
// and each step held against a plain model of the reader and of the word parser; then
// searched for apertures as ktx does, passing over the blocks it can skip, against parsing them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gerber/file_start.h"
#include "gerber/gerber_pass.h"
#include "gerber/gerber_reader.h"
#include "gerber/parsed_block.h"
#include "gerber/word_parser.h"
#include "platform/error_report.h"
#include "platform/record_file.h"
#include "tests/fuzz/fuzz_support.h"
#include "translator/skippable_blocks.h"

namespace {

// The reader as a pass over the whole file would see it: the bytes handed out so far
// and the records read. Zero bytes past the end hold no "*", so the file itself tells
// where every block ends.
struct ReaderModel {
    std::string_view file;
    std::size_t handedOut = 0;
    std::int64_t recordsRead = 0;
};

std::int64_t bytesInRecords(std::int64_t records) {
    return records * kRecordSize;
}

// The next block: up to and including the first "*" after what was handed out. It is
// found in the records read so far or, one record at a time, in further records until
// one holds it or the file has no byte beyond the record just read; then "end".
std::string modelNextBlock(ReaderModel& model) {
    const std::size_t star = model.file.find('*', model.handedOut);
    const auto starRead = [&] {
        return star != std::string_view::npos &&
               static_cast<std::int64_t>(star) < bytesInRecords(model.recordsRead);
    };
    if (!starRead()) {
        do {
            ++model.recordsRead;
        } while (!starRead() &&
                 bytesInRecords(model.recordsRead) < static_cast<std::int64_t>(model.file.size()));
    }
    if (!starRead()) return std::string(kEndMark);
    std::string block(model.file.substr(model.handedOut, star + 1 - model.handedOut));
    model.handedOut = star + 1;
    return block;
}

float wordValue(const std::string& text, std::size_t letterAt, std::size_t width, float absent) {
    if (letterAt == std::string::npos) return absent;
    return textToNumber(std::string_view(text).substr(letterAt + 1, width));
}

// The parser word by word: the first "D" becomes "S" before anything is converted,
// then each letter's first place and the characters after it.
ParsedBlock modelParse(std::string& text) {
    const std::size_t dAt = text.find('D');
    if (dAt != std::string::npos) text[dAt] = 'S';
    ParsedBlock block;
    block.d = wordValue(text, dAt, 2, kAbsentCode);
    block.g = wordValue(text, text.find('G'), 2, kAbsentCode);
    block.x = wordValue(text, text.find('X'), 6, kAbsentCoord);
    block.y = wordValue(text, text.find('Y'), 6, kAbsentCoord);
    block.i = wordValue(text, text.find('I'), 6, kAbsentCoord);
    block.j = wordValue(text, text.find('J'), 6, kAbsentCoord);
    block.w = wordValue(text, text.find('W'), 2, kAbsentWM);
    block.m = wordValue(text, text.find('M'), 2, kAbsentWM);
    return block;
}

std::array<float, 8> fields(const ParsedBlock& block) {
    return {block.d, block.g, block.x, block.y, block.i, block.j, block.w, block.m};
}

constexpr std::array<float, 8> kAbsentFields = {kAbsentCode,  kAbsentCode,  kAbsentCoord,
                                                kAbsentCoord, kAbsentCoord, kAbsentCoord,
                                                kAbsentWM,    kAbsentWM};

void checkParse(const std::string& blockText) {
    std::string text = blockText;
    ParsedBlock parsed;
    const bool finite = parseBlock(text, parsed);
    std::string modelText = blockText;
    const ParsedBlock expected = modelParse(modelText);

    fuzzCheck(text == modelText, "parseBlock changes only the first D of the text, into S");
    const std::array<float, 8> got = fields(parsed);
    const std::array<float, 8> want = fields(expected);
    bool anyInfinite = false;
    for (std::size_t n = 0; n < got.size(); ++n) {
        fuzzCheck(!std::isnan(got[n]), "no parsed field is NaN");
        fuzzCheck(got[n] == kAbsentFields[n] || std::isfinite(got[n]) || !finite,
                  "a field is its absent marker or finite, unless parseBlock returned false");
        fuzzCheck(got[n] == want[n],
                  "each field is textToNumber of the characters after its letter");
        anyInfinite = anyInfinite || std::isinf(got[n]);
    }
    fuzzCheck(finite != anyInfinite, "parseBlock returns false exactly when a field is infinite");

    // The codes alone, as the reader leaves a block: bytes follow it, here letters that
    // would count if the block's end were missed.
    std::string buffer = blockText + std::string(kBlockWindow, 'D');
    float d = 0, m = 0;
    const bool codesFinite = parseCodes(BlockText{buffer.data(), blockText.size()}, d, m);
    fuzzCheck(codesFinite == finite, "parseCodes fails exactly when parseBlock fails");
    fuzzCheck(d == parsed.d && m == parsed.m, "parseCodes gives parseBlock's D and M");
    fuzzCheck(buffer.substr(0, blockText.size()) == text,
              "parseCodes changes the text as parseBlock");
}

// What the aperture search learns from a layer: the codes 10 to 249 in the order met,
// up to an M00, M01 or M02, a number too large, or the end.
struct SearchTrace {
    std::vector<float> codes;
    bool tooLarge = false;
    bool stopped = false;
    std::string stopCodeBlock;  // the block of the M00, M01 or M02 that stopped it

    void take(BlockText text) {
        float d = 0, m = 0;
        if (!parseCodes(text, d, m)) {
            tooLarge = true;
            stopped = true;
            return;
        }
        if (d >= 10 && d <= kHighestDcode) codes.push_back(d);
        if (m == 0 || m == 1 || m == 2) stopCodeBlock = std::string(text.view());
        stopped = m == 0 || m == 1 || m == 2 || isEndMark(text);
    }
};

// The search as ktx runs it: the blocks before the first byte that matters of what is read
// are passed over, the others parsed.
SearchTrace searchPassingSkippableBlocks(RecordFile& file) {
    GerberReader reader;
    restartReader(reader, file);
    SearchTrace trace;
    while (!trace.stopped) {
        const BlockText ahead = textAhead(reader);
        skipBlocks(reader, skippableLength(ahead.data, ahead.size));
        trace.take(nextBlock(reader));
    }
    return trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile input(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RecordFile file = openRecordFile(input.path, "fuzzing the Gerber input");
    fuzzCheck(file.length == static_cast<std::int64_t>(size),
              "the record file has the input's length");
    const std::int64_t records = (file.length + kRecordSize - 1) / kRecordSize;

    GerberReader reader;
    restartReader(reader, file);
    ReaderModel model{bytes};
    std::optional<std::string> firstBlock;
    std::size_t handedOut = 0;
    std::size_t longestBlock = 0;
    SearchTrace everyBlock;
    for (;;) {
        const std::string block(nextBlock(reader).view());
        const std::string expected = modelNextBlock(model);
        // A pass reads the records it needs and one wholly past the end at most: the
        // last "*" may lie in the last record, and only the next one shows there is no
        // further "*".
        fuzzCheck(reader.readerRecord - 1 <= records + 1,
                  "no more records are read than the file has, plus one");
        fuzzCheck(reader.readerRecord == model.recordsRead + 1,
                  "readerRecord is one past the records a pass must read");
        if (!firstBlock) firstBlock = block;
        checkParse(block);
        if (!everyBlock.stopped) {
            std::string buffer = block + std::string(kBlockWindow, '\0');
            everyBlock.take(BlockText{buffer.data(), block.size()});
        }
        if (block == kEndMark) {
            fuzzCheck(expected == kEndMark, "end comes only when no further * is in the file");
            break;
        }
        fuzzCheck(!block.empty() && block.back() == '*', "every block ends in *");
        fuzzCheck(bytes.substr(handedOut, block.size()) == block,
                  "the blocks one after the other give the file from its start");
        handedOut += block.size();
        fuzzCheck(block == expected, "the block runs to the next * in the file");
        longestBlock = std::max(longestBlock, block.size());
        fuzzCheck(reader.carry.size() <= longestBlock + kKeptCarry,
                  "the reader holds at most a block and its records fetched ahead");
    }
    const std::size_t lastStar = bytes.rfind('*');
    fuzzCheck(handedOut == (lastStar == std::string_view::npos ? 0 : lastStar + 1),
              "every byte up to the last * is handed out");

    // After the end mark the reader stays usable: one more record, and the end again.
    fuzzCheck(isEndMark(nextBlock(reader)), "a call after the end mark gives it again");
    fuzzCheck(modelNextBlock(model) == kEndMark && reader.readerRecord == model.recordsRead + 1,
              "a call after the end mark reads one record");

    const SearchTrace passing = searchPassingSkippableBlocks(file);
    fuzzCheck(
        passing.tooLarge == everyBlock.tooLarge && passing.codes == everyBlock.codes,
        "passing over the blocks it can skip, the search finds what parsing every block finds");

    // The first pass over a file stops the program at a stop code in a parameter block
    // (the first byte after the line ends and blanks that open the block is "%"): the
    // file is extended Gerber. Any other stop, and a number too large first, as ever.
    const std::size_t opening = everyBlock.stopCodeBlock.find_first_not_of("\r\n \t");
    const bool extended = !everyBlock.tooLarge && opening != std::string::npos &&
                          everyBlock.stopCodeBlock[opening] == '%';
    std::optional<ErrorCode> refused;
    try {
        runGerberPass<BlockCodes>(
            file, "fuzzing", PassEnd::kStopCodeOfPlainGerber, [](GerberReader&) { return true; },
            [](const BlockText&, const BlockCodes&) {});
    } catch (const FatalError& error) {
        refused = error.code;
    }
    // Before its first block, a file that opens as a drill file or as no Gerber.
    const FileStartKind start =
        classifyFileStart(bytes.substr(0, kFileStartBytes), bytes.size() <= kFileStartBytes).kind;
    const std::optional<ErrorCode> expectedRefusal =
        start == FileStartKind::kNotGerber ? std::optional(ErrorCode::kNotGerber)
        : start != FileStartKind::kGerber  ? std::optional(ErrorCode::kDrillFile)
        : everyBlock.tooLarge              ? std::optional(ErrorCode::kNumberTooLarge)
        : extended                         ? std::optional(ErrorCode::kExtendedGerber)
                                           : std::nullopt;
    fuzzCheck(refused == expectedRefusal,
              "the first pass refuses exactly a drill file or no Gerber by its opening, a "
              "number too large, or a stop code in a parameter block");

    // A second pass starts at the file's first byte whatever the carry held.
    restartReader(reader, file);
    fuzzCheck(reader.readerRecord == 1, "a restart sets readerRecord to 1");
    fuzzCheck(nextBlock(reader).view() == *firstBlock, "a second pass starts with the first block again");
    return 0;
}
