// Word commands: the G, D and M codes and the coordinates of draws, moves and flashes.
#pragma once

#include "importer/image/interpreter.h"
#include "importer/reading/command_reader.h"

// Carries out one word command (the text up to its "*").
void wordCommand(Interpreter& interpreter, const Command& command);
