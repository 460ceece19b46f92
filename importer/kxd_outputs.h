// The files kxd writes, checked against the files it reads and against each other
// before anything is written: a flat file over its own source, or a list over the
// flat file, would leave the operator with neither.
#pragma once

#include <string>

#include "importer/kxd_options.h"

// An empty text, or the usage error that names the first output that is the input,
// the wheel file or another output. Two names are one file when both exist and are
// the same file (a link, a hard link, a path through a linked folder), or when their
// full names are the same once a dangling link is followed to the name it gives.
// --ktx-inf and --dcode-file are read and written, as intended.
std::string outputClash(const KxdOptions& options);

// True when the two names are one file, as outputClash tells it.
bool sameFile(const std::string& a, const std::string& b);
