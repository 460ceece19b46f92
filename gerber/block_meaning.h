// What a block of plain Gerber does to the head that plots it: the one reading of a
// block that kpx's pre-scan, kpx's plot and ktx's translation share, so that the job
// panel's figures, the film and the board show the same drawing.
//
// A pass keeps a ModalState from one block to the next, starting at (0, 0) with the
// shutter closed, and takes each block in this order:
//
//   1. takeShutterWord: D01 opens the shutter, D02 closes it. D03 closes it too, before
//      the block's own move: the head goes to a flash with the shutter closed, so that
//      a draw that ends in a flash leaves no track up to the pad, and the shutter stays
//      closed after the flash until the next D01.
//   2. selectsAperture: D10 to D249 selects that aperture.
//   3. movesHead, moveEnd: an X or a Y moves the head. A coordinate the block writes is
//      converted to the program's units (convertCoordinate); one it leaves out keeps
//      the value reached, so "X500*" moves along X alone. The move exposes when the
//      shutter is open: a track, or with an I or a J (hasCentreOffset) an arc, which
//      ktx writes as a straight track. The pass makes the move and then sets the
//      state's x and y to its end.
//   4. flashes: a D03 flashes at the point reached, after the block's move.
//
// A block with G04 is a comment (isComment): it takes no part in steps 1 to 3, except
// that its D03 still closes the shutter and flashes. (Its M00, M01 or M02 still ends a
// plot: gerber_pass.h.)
//
// Everything is inline: each pass runs these steps for every block of a layer, and a
// call into another file for each would slow the pass (gerber_pass.h).
#pragma once

#include <cstdint>
#include <string>

#include "gerber/coordinates.h"
#include "gerber/parsed_block.h"

// What a plain Gerber file carries from one block to the next.
struct ModalState {
    float x = 0;  // the point reached, in the program's units (kpx: mils)
    float y = 0;
    bool shutterOpen = false;  // moves expose: kpx's shutter open, ktx's pen down
};

// The point a block's move ends at.
struct BlockPoint {
    float x = 0;
    float y = 0;
};

// What a block's D-code does to the shutter.
enum class ShutterWord : std::uint8_t {
    kNone,   // no D01, D02 or D03, or a D01 or D02 in a comment: the shutter stays
    kOpen,   // D01
    kClose,  // D02
    kFlash,  // D03, in a comment too: closed for the move and after the flash
};

// True for a comment: a block with G04.
[[gnu::always_inline]] inline bool isComment(const ParsedBlock& block) {
    return block.g == 4;
}

// The block's shutter word.
[[gnu::always_inline]] inline ShutterWord shutterWord(const ParsedBlock& block) {
    if (block.d == 3) return ShutterWord::kFlash;
    if (isComment(block)) return ShutterWord::kNone;
    if (block.d == 1) return ShutterWord::kOpen;
    if (block.d == 2) return ShutterWord::kClose;
    return ShutterWord::kNone;
}

// Step 1: sets the shutter of `state` for the block's move as its word says, and gives
// the word (kpx shows "Open" and "Close" for D01 and D02, nothing for a flash).
[[gnu::always_inline]] inline ShutterWord takeShutterWord(ModalState& state,
                                                          const ParsedBlock& block) {
    const ShutterWord word = shutterWord(block);
    if (word != ShutterWord::kNone) state.shutterOpen = word == ShutterWord::kOpen;
    return word;
}

// Step 2: true when the block selects the aperture of its D-code, 10 to kHighestDcode.
[[gnu::always_inline]] inline bool selectsAperture(const ParsedBlock& block) {
    return !isComment(block) && block.d >= 10 && block.d <= kHighestDcode;
}

// Step 3: true when the block moves the head: it is no comment and writes X or Y.
[[gnu::always_inline]] inline bool movesHead(const ParsedBlock& block) {
    return !isComment(block) && (block.x != kAbsentCoord || block.y != kAbsentCoord);
}

// True when the block writes a centre offset (I or J, zero counts): its move is an arc.
[[gnu::always_inline]] inline bool hasCentreOffset(const ParsedBlock& block) {
    return block.i != kAbsentCoord || block.j != kAbsentCoord;
}

// The end of the block's move from the point `state` has reached: X converted when the
// block writes it, else the x reached, then Y alike. Throws as convertCoordinate does,
// naming `source`.
[[gnu::always_inline]] inline BlockPoint moveEnd(const ModalState& state,
                                                 const ParsedBlock& block, float divisor,
                                                 const std::string& source) {
    BlockPoint end{state.x, state.y};
    if (block.x != kAbsentCoord) end.x = convertCoordinate(block.x, divisor, source);
    if (block.y != kAbsentCoord) end.y = convertCoordinate(block.y, divisor, source);
    return end;
}

// Step 4: true when the block flashes (D03, a comment's too).
[[gnu::always_inline]] inline bool flashes(const ParsedBlock& block) {
    return block.d == 3;
}
