// Any bytes as an extended Gerber file, converted by kxd as it stands and with
// --lenient, and with --origin: a conversion either stops with a report or gives a flat
// file that keeps the rules kpx and ktx rely on, held against the programs' own word
// parser and a plain reading of the blocks as written.
#include <cctype>
#include <cstdint>
#include <map>
#include <string>

#include "gerber/gerber_reader.h"
#include "gerber/parsed_block.h"
#include "gerber/word_parser.h"
#include "importer/conversion.h"
#include "platform/record_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// What one conversion came to. A run that stopped with a report leaves converted false and flat
// empty, so flat counts only when converted is true.
struct Result {
    bool converted = false;
    std::string flat;
};

Result run(const std::string& input, bool lenient, bool origin) {
    ConversionSettings settings;
    settings.sourceName = "fuzz.gbr";
    settings.lenient = lenient;
    settings.origin = origin;
    // Bounds on what the output may hold, so that every input ends within the fuzzer's
    // time (10 s an input, three conversions each, under the sanitizers), and no lower:
    // the work the conversion bounds of its own (a stroke's sweep, a macro's primitives,
    // rings and points) keeps kxd's own bounds, so that an input that costs more than
    // they allow is a finding. The copies of a step and repeat keep kxd's own bound too,
    // and the bytes they read again are as many as the flat file the fuzzer can check in
    // its time: 110 by 110 copies of a small region (70 bytes), each painted as the
    // first was (300 by 300 write a million blocks, which the checks take 20 s over).
    settings.limits.repeatedBytes = 1e6;
    settings.limits.blockObjects = 100000;
    settings.limits.paintStrokes = 200000;
    // A coarse paint aperture: the painting's work grows with the square of the area over
    // its width, and it is the reading and the areas that are fuzzed here.
    settings.paintWidth = 250;
    Conversion conversion(settings);
    Result result;
    try {
        convert(
            conversion, [&] { return recordFileFrom(input, "fuzz.gbr"); }, settings);
    } catch (const ImportError&) {
        return result;
    }
    result.converted = true;
    result.flat = conversion.writer.text;
    return result;
}

// The words of a block as written: each capital letter and the whole number after it.
bool writtenWords(const std::string& block, std::map<char, long>& words) {
    // "\nX100Y-20D01*" gives X=100, Y=-20 and D=1. The line end is passed over because the one
    // after a "*" opens the next block.
    for (std::size_t at = 0; at < block.size();) {
        const char letter = block[at++];
        if (letter == '\n' || letter == '*') continue;
        if (!std::isupper(static_cast<unsigned char>(letter))) return false;
        std::size_t end = at;
        if (end < block.size() && block[end] == '-') ++end;
        while (end < block.size() && std::isdigit(static_cast<unsigned char>(block[end])))
            ++end;
        // A letter without a number fails, and so does a repeated one: the word parser reads a
        // letter's first place only, so a second X would go unnoticed.
        if (end == at || words.count(letter) > 0) return false;
        words[letter] = std::stol(block.substr(at, end - at));
        at = end;
    }
    return true;
}

void checkFlatFile(const std::string& flat, bool fromOrigin) {
    RecordFile file = recordFileFrom(flat, "fuzz.274");
    GerberReader reader;
    restartReader(reader, file);
    std::size_t at = 0;
    bool inHeader = true;
    for (;;) {
        const BlockText text = nextBlock(reader);
        if (isEndMark(text)) break;
        std::string block(text.data, text.size);
        const std::string written = block;
        at += written.size();
        const bool last = flat.compare(at, std::string::npos, "\n") == 0;
        ParsedBlock parsed;
        fuzzCheck(parseBlock(block, parsed), "every number of the flat file is finite");
        fuzzCheck(!written.empty() && written.find('%') == std::string::npos,
                  "no parameter block in the flat file");
        if (inHeader && written.find("G04") != std::string::npos) {
            fuzzCheck(parsed.g == 4, "a header comment reads as G04");
            fuzzCheck(!(parsed.d == 3 || (parsed.d >= 10 && parsed.d <= kHighestDcode)),
                      "no header comment flashes or names an aperture");
            fuzzCheck(parsed.m == kAbsentWM, "no header comment ends the program");
            continue;
        }
        inHeader = false;
        std::map<char, long> words;
        fuzzCheck(writtenWords(written, words), "a block holds capital words and whole numbers");
        for (const auto& [letter, value] : words) {
            fuzzCheck(std::string("XYIJDGM").find(letter) != std::string::npos,
                      "only X, Y, I, J, D, G and M are written");
            if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J') {
                fuzzCheck(value >= -99999 && value <= 999999, "coordinates within six characters");
            }
        }
        const auto word = [&](char letter, float absent) {
            const auto found = words.find(letter);
            return found == words.end() ? absent : static_cast<float>(found->second);
        };
        fuzzCheck(parsed.x == word('X', kAbsentCoord) && parsed.y == word('Y', kAbsentCoord) &&
                      parsed.i == word('I', kAbsentCoord) && parsed.j == word('J', kAbsentCoord),
                  "the word parser reads the coordinates as written");
        fuzzCheck(parsed.d == word('D', kAbsentCode) && parsed.g == word('G', kAbsentCode),
                  "the word parser reads the D- and G-codes as written");
        fuzzCheck(words.count('X') == words.count('Y'), "a block that moves says both X and Y");
        fuzzCheck(words.count('D') == 1 || (words.count('G') == 1 && words.size() == 1) || last,
                  "every block but G75 and M02 carries its D-code");
        const float d = parsed.d;
        fuzzCheck(d == kAbsentCode || d == 1 || d == 2 || d == 3 || (d >= 10 && d <= 99),
                  "D-codes are D01 to D03 and D10 to D99");
        fuzzCheck(d < 10 || d == kAbsentCode || words.size() == 1,
                  "an aperture is selected in a block of its own");
        fuzzCheck(parsed.m == (last ? 2 : kAbsentWM), "M02 ends the file, nothing before it");
        if (fromOrigin) {
            fuzzCheck(word('X', 0) >= 0 && word('Y', 0) >= 0, "--origin leaves no point below 0,0");
        }
    }
    fuzzCheck(flat.size() >= 5 && flat.compare(flat.size() - 5, 5, "M02*\n") == 0,
              "the flat file ends with M02");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const Result strict = run(input, false, false);
    const Result lenient = run(input, true, false);
    if (strict.converted) {
        // This holds one way only: lenient may convert what strict refuses.
        fuzzCheck(lenient.converted && lenient.flat == strict.flat,
                  "--lenient changes nothing of a file that converts without it");
        checkFlatFile(strict.flat, false);
    }
    if (lenient.converted) checkFlatFile(lenient.flat, false);
    // Run with lenient too, so that more inputs reach the origin check.
    const Result moved = run(input, true, true);
    if (moved.converted) checkFlatFile(moved.flat, true);
    return 0;
}
