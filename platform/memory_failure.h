// A program that runs out of memory ends with its report and without the temporaries
// of its replacements (temporary_files.h): the earlier files stay as they were.
//
// The report is made where the allocation fails, in whichever thread, before anything
// unwinds: a library part way through its own work (the polygon clipper) may not
// survive an exception thrown through it, and a thread of its own would end the
// program with an abort and leave the temporaries behind.
#pragma once

// From now on, an allocation that fails writes "PROGRAM: out of memory (the earlier
// outputs are kept)" to standard error, removes the temporaries and ends the program
// with exit status 1. `program` must live as long as the program.
void endOnMemoryFailure(const char* program);

// The line that report writes, without its line end; for a failure that comes as an
// exception instead (an impossible size asked for), reported by the program's entry.
const char* memoryFailureText();
