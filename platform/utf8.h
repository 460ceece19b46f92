// The shape of UTF-8 text: where one character ends. Keys typed on a UTF-8 terminal
// and names shown in reports are told apart from stray bytes with it.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the well-formed UTF-8 character of two to four bytes that starts
// `text` at `at`, or 0 when the bytes there are not one: a plain ASCII byte, a stray
// continuation byte, a cut or overlong sequence, a surrogate, or a code point past
// U+10FFFF.
std::size_t utf8Length(std::string_view text, std::size_t at);

// True when the bytes of `text` from `at` to its end begin a well-formed UTF-8
// character of two to four bytes but do not finish it: more bytes may complete it.
bool utf8Begun(std::string_view text, std::size_t at);
