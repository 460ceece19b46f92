// Lines typed by the operator in ktx's forms: characters are echoed in the field and
// kept, Backspace removes the last one, Enter ends the line.
//
// The field is the row of cells from its column to the inner edge of the box it sits
// in: echo never leaves it. A line longer than the field scrolls inside it, the last
// characters shown and the field's last cell left for the cursor; Backspace gives
// back what the field showed before the line was begun. The terminal's cursor stands
// where the next character goes while the line is typed, and is hidden once Enter
// has ended it.
//
// A character is what one key brings: a printable ASCII byte, or one UTF-8 character
// that has a glyph in code page 437, shown as that glyph and kept as the bytes typed.
// A character without a glyph there, or a byte that is no character (from a terminal
// that does not send UTF-8), is refused with the tone; control keys and cursor keys
// are passed over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

struct TypedField {
    int row = 1;
    int column = 1;  // where the first character goes
    int width = 2;   // cells from `column` to the box's inner edge, 2 at least
};

// A text entry in `field`, echoed in the current colours: leading blanks are dropped
// and everything from the first comma on. The line begins as `start` (a board job's
// name), shown as if typed: Enter keeps it, Backspace takes it back from its end.
// `shownOver` is what showTypedStart gave when the start was shown before the line was
// begun: what Backspace gives back is then the field as it was before that.
std::string readTypedText(Console& console, const TypedField& field, std::string_view start = {},
                          const std::vector<Cell>& shownOver = {});

// Shows `start` in `field` in the current colours, as readTypedText will begin it, so
// that a form filled from a board job is seen whole before the operator reaches each
// field. Gives the cells it covered.
std::vector<Cell> showTypedStart(Screen& screen, const TypedField& field, std::string_view start);

// A number entry, converted as every number is (textToNumber): text that is not a
// number gives its leading numeric part, or 0. Throws FatalError (kNumberTooLarge)
// for a value beyond the float range. The line begins as `start`, as above.
float readTypedNumber(Console& console, const TypedField& field, std::string_view start = {});
