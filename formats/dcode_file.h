// A D-code file, "D_code.NN": the pad kind of each D-code from 1 to 249, one number
// each (the aperture class 1 to 19, a drawn pad from 20 up, 0 for none). kpx reads the
// one a plot file's option names; kxd writes one from the wheel, and keeps the entries
// of the D-codes its flat file does not use as kpx reads them.
#pragma once

#include <array>
#include <string>

#include "gerber/parsed_block.h"
#include "platform/replacement_file.h"
#include "platform/text_items.h"

// Pad kind by D-code 0..249; entry 0 is never read or written and stays 0.
using DcodeTable = std::array<float, kHighestDcode + 1>;

// "D_code." and the last two characters of the text of `dcodeFileNumber` + 100.
std::string dcodeFileName(float dcodeFileNumber);

// Reads D-codes 1..249 from items already open; the reports name reader.name and
// reader.step. A pad kind is a whole number: an entry with a fraction is its nearest,
// halves to even (2.6 is kind 3, 2.5 kind 2, -0.4 kind 0, never -0). Throws FatalError
// when the items cannot be read, hold fewer than 249 numbers or one beyond the float
// range.
DcodeTable readDcodeFile(TextItemReader& reader);

// The same from the file `name`, opened for `step`.
DcodeTable loadDcodeFile(const std::string& name, const std::string& step);

// The file's text: the 249 kinds, ten to a line separated by commas, CR LF. Each is
// written in the fewest digits that read back as that very kind.
std::string dcodeFileText(const DcodeTable& kinds);

// Begins replacing `name` with that text. The earlier file stays whole until the caller
// commits the replacement, and if anything fails before.
ReplacementFile writeDcodeFile(const std::string& name, const DcodeTable& kinds);
