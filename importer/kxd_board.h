// kxd --board: a whole board from a CAD program's files into one folder, ready for kpx
// and ktx. Every layer is converted twice, for kpx (NAME.274, arcs as arcs) and for ktx
// (NAME.ktx.274, arcs as segments), with its aperture list (NAME.apt); the board has one
// ktx.inf, with --wheel one D-code file, and board.job, its layers in board order with
// the options kpx plots each with.
//
// The D-codes are numbered board-wide: the layers are converted in turn against one
// shape table, so an aperture takes the D-code an earlier layer gave it and one D-code
// is one aperture on every film of the board, as one D-code file and one ktx.inf need.
//
// Nothing of an earlier board is replaced unless every layer converted: the flat files,
// the lists, ktx.inf and the D-code file are replaced together, and board.job after
// them, once the plot times are counted from the files as they stand.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "importer/kxd_options.h"

// The board's name when no Gerber job file gives one: the longest beginning the names
// of its files share, without their extensions and without the "-", "_", "." or blank
// that ends it ("demo" for demo-F_Cu.gbr and demo-B_Cu.gbr); "board" when they share none.
std::string commonBoardName(const std::vector<std::string>& fileNames);

// The exit status: 0, 1 after an error (one line on `errors`), 2 after a usage error.
// Warnings go to `errors`; what was found and written to `out`.
int runBoard(const KxdOptions& options, std::ostream& out, std::ostream& errors);
