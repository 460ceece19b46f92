// Lines typed by the operator in ktx's forms: printable characters are echoed at the
// cursor and kept, Backspace removes the last one, Enter ends the line. Echo stops
// at column 79 so a long name never runs over the frame's edge into the next row;
// what is typed beyond is still kept.
#pragma once

#include <string>

#include "platform/console.h"

// A text entry read from (row, column) in the current colours: leading blanks are
// dropped and everything from the first comma on.
std::string readTypedText(Console& console, int row, int column);

// A number entry, converted as every number is (textToNumber): text that is not a
// number gives its leading numeric part, or 0. Throws FatalError (kNumberTooLarge)
// for a value beyond the float range.
float readTypedNumber(Console& console, int row, int column);
