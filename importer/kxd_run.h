// One run of kxd: the extended Gerber file read (twice with --origin, the first time
// for the image's extent), the flat file and the aperture list written, and the shape
// table and D-code file updated when asked. Nothing replaces an earlier file unless the
// whole conversion succeeded.
#pragma once

#include <ostream>

#include "importer/kxd_options.h"

// Gives the exit status: 0, or 1 after an error, reported on `errors` as one line.
// Warnings go to `errors` too; what was written, and the layer's advice, to `out`.
int runKxd(const KxdOptions& options, std::ostream& out, std::ostream& errors);
