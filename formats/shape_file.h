// "ktx.inf": the X size, Y size and shape of D-codes 1 to 249, 747 numbers, kept from
// board to board so that the apertures of every board survive each run. ktx reads it at
// its shape table and saves it on [G]; kxd sets the entries of its flat file's D-codes
// and keeps every other one.
#pragma once

#include <array>
#include <string>

#include "gerber/parsed_block.h"
#include "platform/replacement_file.h"
#include "platform/text_items.h"

inline const std::string kShapeFileName = "ktx.inf";
inline constexpr int kShapeItems = 3 * kHighestDcode;  // numbers in the file

struct DcodeShape {
    float xSize = 0;  // track width, pad X size
    float ySize = 0;  // pad Y size
    float shape = 0;  // 1 Round, 2 Rectangular, 3 Oct, 4 Ellipse, 5 Targe, 6 Moire
};

// Entries 1..249 by D-code; entry 0 is never read or written.
using DcodeShapes = std::array<DcodeShape, kHighestDcode + 1>;

// Shape codes of the table.
inline constexpr float kKtxRound = 1;
inline constexpr float kKtxRectangular = 2;
inline constexpr float kKtxOct = 3;
inline constexpr float kKtxEllipse = 4;
inline constexpr float kKtxMoire = 6;

// The step a report of the file names: what the program was doing, and what the file
// holds ("loading the D-code shapes; ktx.inf holds 747 numbers: ...").
std::string shapeFileStep(const std::string& doing);

// Reads entries 1..249 from items already open; the reports name reader.name and
// reader.step. The numbers may be separated by commas, blanks or line ends; what follows
// the 747th is ignored. Throws FatalError when the items cannot be read, hold fewer than
// 747 numbers, or a number beyond the float range.
DcodeShapes readShapeFile(TextItemReader& reader);

// The same from the file `name`, opened for `doing` (see shapeFileStep).
DcodeShapes loadShapeFile(const std::string& name, const std::string& doing);

// The file's text: entries 1..249, one number a line in the screen form with its
// trailing blank, CR LF.
std::string shapeFileText(const DcodeShapes& shapes);

// Begins replacing `name` with that text. The earlier file stays whole until the caller
// commits the replacement, and if anything fails before.
ReplacementFile writeShapeFile(const std::string& name, const DcodeShapes& shapes);
