// Splitting one Gerber block into the values of its D, G, X, Y, I, J, W and M words,
// and the conversion of text to a number that both programs use everywhere.
#pragma once

#include <string>
#include <string_view>

#include "gerber/block_text.h"
#include "gerber/ordinary_block.h"
#include "gerber/parsed_block.h"

// Fills every field of `block` from `text`. For each letter (case-sensitive) the
// first occurrence counts, and textToNumber converts the characters after it: two
// for D, G, W and M, six for X, Y, I and J. A missing letter leaves its absent
// marker. The first "D" is replaced by "S" in the caller's text before any word is
// converted, so a D-code ends the number before it; the labelling code relies on it.
//
// Returns false when a word's number is too large for single precision (its field
// then holds an infinity): the caller stops with an error naming the file.
[[nodiscard, gnu::always_inline]] inline bool parseBlock(BlockText text, ParsedBlock& block);

// What parseBlock does with a block that is not ordinary (see ordinary_block.h): any
// block, byte by byte, as long blocks (comments, parameter blocks, huge runs of digits)
// need. Kept out of line, so that the ordinary path stays small where it is inlined.
[[nodiscard]] bool parseAnyBlock(BlockText text, ParsedBlock& block);

// The same for a block held in a string of its own.
[[nodiscard]] bool parseBlock(std::string& text, ParsedBlock& block);

// The D and M values alone, for a pass that needs no other word (ktx's aperture
// search): what parseBlock gives for them, false exactly when parseBlock gives false,
// and the text changed as parseBlock changes it. kBlockWindow bytes from the block's
// start must be readable, as the reader leaves them.
[[nodiscard]] bool parseCodes(BlockText text, float& d, float& m);

// The number at the start of `text`: leading blanks, tabs and line feeds skipped, an
// optional sign, digits with at most one point, an optional exponent after E, e, D
// or d. No digit, more than 18 digits, an exponent marker without digits, an
// exponent past 324 or an effective power of ten outside -306..306 all give 0. The
// value is computed in extended precision and rounded to the nearest float; a value
// beyond the float range gives an infinity of its sign, which callers report.
float textToNumber(std::string_view text);

bool parseBlock(BlockText text, ParsedBlock& block) {
    return word_parser::parseOrdinaryBlock(text, block) || parseAnyBlock(text, block);
}
