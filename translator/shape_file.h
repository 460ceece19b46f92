// "ktx.inf": the X size, Y size and shape of D-codes 1 to 249, 747 numbers, kept from
// board to board so that the apertures of every board survive each run.
#pragma once

#include <string>

#include "translator/ktx_tables.h"

inline const std::string kShapeFileName = "ktx.inf";

// Reads entries 1..249 from `name`. The numbers may be separated by commas, blanks
// or line ends; what follows the 747th is ignored. Throws FatalError when the file
// cannot be read, holds fewer than 747 numbers, or a number beyond the float range.
void loadDcodeShapes(KtxContext& context, const std::string& name);

// Replaces `name` with entries 1..249, one number per line in the screen form with
// its trailing blank and CR LF. The earlier file stays whole if this fails.
void saveDcodeShapes(const KtxContext& context, const std::string& name);
