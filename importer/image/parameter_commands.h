// Parameter blocks: format, units, apertures, macros, blocks, step and repeat, the
// aperture transformations and polarity, attributes, and the deprecated image
// parameters.
#pragma once

#include "importer/image/interpreter.h"
#include "importer/reading/command_reader.h"

// Carries out one parameter block (everything between two "%"), part by part.
void parameterBlock(Interpreter& interpreter, const Command& command);
