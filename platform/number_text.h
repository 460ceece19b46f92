// The one rule by which every number becomes text: on the screen, inside plotter
// commands and in the files ktx writes.
//
// The text starts with a sign position (a blank for zero and positive values, "-"
// for negative ones). Zero is "0" and a whole number below 10^15 in magnitude is its
// digits. Any other value is rounded, half to even, to 16 significant digits from
// its exact binary value; from 0.1 up it is written in fixed point without a "0"
// before the point and without trailing zeros (" .5", " 1234.5"), below 0.1 as the
// first digit, the further digits, "E", the exponent's sign and three exponent
// digits (" 6.25E-002").
//
// A float argument is widened exactly, so the single nearest to 2.1 gives
// " 2.099999904632568"; a value computed in double is written as computed.
#pragma once

#include <string>

// The form used inside commands and record lines: no trailing blank.
std::string numberText(double value);

// The same, appended to `text`: record lines are built this way without a string for
// every number.
void appendNumberText(std::string& text, double value);

// The same, written at `out`, which has room for kNumberTextRoom characters; gives the
// end of what was written. Whole numbers, the bulk of a pass's output, take no string.
// The room holds the longest text of any value: a float needs 40 characters, but a
// value computed in double may be as large as the largest double, whose fixed-point
// text is its sign and 309 digits.
inline constexpr int kNumberTextRoom = 310;
char* writeNumberText(char* out, double value);

// The form shown on the screen or written alone on a line: one trailing blank.
std::string screenNumber(double value);
