// One pass over a Gerber file, the loop that every pass of both programs runs: kpx's
// pre-scan, plot and hole pass, ktx's aperture search and translation.
//
// A pass restarts the reader at the file's first record and then, block by block:
// does what it does before it takes a block (shows its progress, looks at the
// operator's keys), takes the next block, parses it or stops the program with
// "number too large" naming the file and the step, does its own work on the block,
// and ends at its end test. Every pass ends in one place, the end of runGerberPass,
// whether its end test or its own step before a block ended it.
//
// The loop is inlined into each pass together with the pass's steps, as the parse of
// an ordinary block is (ordinary_block.h): a call for each block, or the steps behind
// function pointers, make the pass keep the reader's place in memory and slow every
// pass over a large layer.
#pragma once

#include <cstdint>
#include <string>

#include "gerber/block_text.h"
#include "gerber/gerber_reader.h"
#include "gerber/parsed_block.h"
#include "gerber/word_parser.h"
#include "platform/record_file.h"

// What ends a pass besides the reader's end mark, which ends every pass.
enum class PassEnd : std::uint8_t {
    kStopCode,  // also M00, M01 and M02: the end of the plot as the photoplot file says it
    // As kStopCode, for the pass that reads a file first (kpx's pre-scan, ktx's aperture
    // search): a file that opens as a drill file or as no Gerber at all (file_start.h)
    // stops the program before its first block, and a stop code in a parameter block
    // ("%MOIN*%" reads as M00) stops it too, as the file is extended Gerber. Each would
    // plot as an empty film, or as noise.
    kStopCodeOfPlainGerber,
    kEndMark,  // the end mark alone: the pass takes everything the file holds
};

// True when `text` opens with "%" after the line ends and blanks before it: a parameter
// block of extended Gerber, which this dialect does not have.
bool isParameterBlock(const BlockText& text);

// Stops the program: `text`, a parameter block that reads as a stop code, shows that
// `file` is extended Gerber.
[[noreturn]] void stopExtendedGerber(const RecordFile& file, const BlockText& text,
                                     const std::string& step);

// True when the block `text`, whose M word's value is `m`, ends a pass that ends as `end`
// says.
[[gnu::always_inline]] inline bool endsPass(PassEnd end, float m, const BlockText& text) {
    if (end != PassEnd::kEndMark && (m == 0 || m == 1 || m == 2)) return true;
    return isEndMark(text);
}

// Stops the program when `file` opens as an Excellon drill file or as no Gerber
// (file_start.h), naming the file, what shows it and `step`. Reads the file's first
// records straight from it; a reader's place in it is not moved.
void stopUnlessGerber(RecordFile& file, const std::string& step);

// Stops the program: a pass over `file` saw it change (changedSinceOpened).
[[noreturn]] void stopFileChanged(const RecordFile& file, const std::string& step);

// The progress figure a pass shows, followed by "%": floor((readerRecord - 1) * 102400 /
// (fileLength + 1)), for the reader's place before it takes a block.
double passProgress(std::int64_t readerRecord, std::int64_t fileLength);

// The same for where `reader` stands in its file (a reader without a file stands in an
// empty one).
double passProgress(const GerberReader& reader);

// The D and M values of a block, for a pass that needs no other word (ktx's aperture
// search): parseCodes gives them, as parseBlock would.
struct BlockCodes {
    float d = kAbsentCode;
    float m = kAbsentWM;
};

// Stops the program: a number of a block in `file` is too large for single precision.
[[noreturn]] void stopNumberTooLarge(const RecordFile& file, const std::string& step);

namespace gerber_pass {

[[gnu::always_inline]] inline bool parse(BlockText text, ParsedBlock& block) {
    return parseBlock(text, block);
}

[[gnu::always_inline]] inline bool parse(BlockText text, BlockCodes& codes) {
    return parseCodes(text, codes.d, codes.m);
}

}  // namespace gerber_pass

// One pass over `file` with `reader`, every block parsed as `Parsed` says (ParsedBlock:
// every word; BlockCodes: D and M alone).
//
// Before each block, `beforeBlock(reader)` runs: it may show the progress, and may pass
// over blocks the pass can do without (skipBlocks); it returns false to end the pass
// there, before the block. Each block is then parsed; a number too large stops the
// program naming file.name and `step`. `onBlock(text, parsed)` does the pass's work on
// it, and the pass ends after the block that ends it as `end` says.
template <typename Parsed, typename BeforeBlock, typename OnBlock>
[[gnu::always_inline]] inline void runGerberPass(GerberReader& reader, RecordFile& file,
                                                 const std::string& step, PassEnd end,
                                                 BeforeBlock beforeBlock, OnBlock onBlock) {
    if (end == PassEnd::kStopCodeOfPlainGerber) stopUnlessGerber(file, step);
    restartReader(reader, file);
    for (;;) {
        if (!beforeBlock(reader)) break;
        const BlockText text = nextBlock(reader);
        Parsed parsed;
        if (!gerber_pass::parse(text, parsed)) [[unlikely]]
            stopNumberTooLarge(file, step);
        if (endsPass(end, parsed.m, text)) [[unlikely]] {
            if (end == PassEnd::kStopCodeOfPlainGerber && isParameterBlock(text)) {
                stopExtendedGerber(file, text, step);
            }
            onBlock(text, parsed);
            break;
        }
        onBlock(text, parsed);
    }
    // Every pass ends here. A file that changed under the pass gave it part of one file
    // and part of another, or less than its length said: nothing made of it may stand.
    if (changedSinceOpened(file)) [[unlikely]]
        stopFileChanged(file, step);
}

// The same with a reader of its own, for a pass that keeps none between passes.
template <typename Parsed, typename BeforeBlock, typename OnBlock>
[[gnu::always_inline]] inline void runGerberPass(RecordFile& file, const std::string& step,
                                                 PassEnd end, BeforeBlock beforeBlock,
                                                 OnBlock onBlock) {
    GerberReader reader;
    runGerberPass<Parsed>(reader, file, step, end, beforeBlock, onBlock);
}
