// Decoding the bytes that a terminal or a pipe delivers into keys (keyboard.h).
//
// Enter is 13, and a line feed (from a pipe) is Enter too; Backspace is 8, and so is
// 127; Escape is 27. ESC [ A..D and ESC O A..D are the cursor keys, given as NUL and
// "H", "P", "M", "K". Home, End, Page Up/Down, Insert, Delete and the function keys
// become NUL and their PC scan letter; any other complete sequence is dropped whole.
// A lone ESC is Escape when the byte after it does not begin a sequence, or when no
// byte follows and none can follow any more. A NUL byte in the input is dropped.
// A well-formed UTF-8 character of several bytes is one key of those bytes; any other
// byte is a key of its own (a lead byte alone once no more can follow, or when the
// byte after it cannot continue the character).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/keyboard.h"

struct DecodedKey {
    Key key;                   // kNoKey with consumed > 0: bytes dropped whole
    std::size_t consumed = 0;  // 0: the bytes so far begin a key but do not finish it
};

// Decodes the first key of `bytes`. With `moreMayFollow` true, an ESC, a sequence or
// a UTF-8 character that is not finished yet gives consumed == 0 (read more, or wait);
// with it false the bytes are all there will be: a lone ESC is Escape, an unfinished
// sequence is dropped and the lead byte of an unfinished character is its own key.
DecodedKey decodeKey(std::string_view bytes, bool moreMayFollow);
