// kxd's command line.
#pragma once

#include <string>
#include <vector>

struct KxdOptions {
    std::string input;
    // --board OUTDIR: the board's folder; its inputs are Gerber files, drill files,
    // folders of them and Gerber job files.
    std::string board;
    std::vector<std::string> inputs;
    std::string flatFile;      // -o; by default the input with the extension .274
    std::string apertureList;  // the flat file with the extension .apt
    bool origin = false;       // --origin
    bool segments = false;     // --segments
    bool lenient = false;      // --lenient
    std::string ktxInf;        // --ktx-inf FILE
    std::string wheel;         // --wheel FILE
    std::string dcodeFile;     // --dcode-file D_code.NN
    double paintWidth = 0;     // --paint-width MILS; 0: the wheel's smallest round, or 5
    // --paint-widths MILS,...: round apertures wider than the paint aperture that paint
    // the inside of what is painted; empty: the wheel's, or none.
    std::vector<double> paintWidths;
    bool help = false;
    bool version = false;
};

inline const char* const kKxdUsage =
    "Usage: kxd [options] IN.gbr\n"
    "       kxd --board OUTDIR [options] INPUT...\n"
    "Converts an extended Gerber file (RS-274X) into plain blocks that kpx and ktx read:\n"
    "coordinates in 0.1 mil (Date Format xxxxx.), D-codes D10 to D99, and an aperture list.\n"
    "An Excellon drill file, told by its content, becomes a drill film: each hole a flash\n"
    "of its size, each slot a stroke.\n"
    "\n"
    "  -o FILE              the flat file (default: IN with the extension .274)\n"
    "  --origin             move the image's lower left corner to 0,0\n"
    "  --segments           write arcs as straight moves (for ktx, which makes each move\n"
    "                       one straight track)\n"
    "  --lenient            pass over unknown or malformed commands with a warning\n"
    "  --ktx-inf FILE       set size and shape of the flat file's D-codes in ktx's FILE\n"
    "  --wheel FILE --dcode-file D_code.NN\n"
    "                       write a D-code file for kpx from the apertures on the wheel\n"
    "  --paint-width MILS   the round aperture that paints regions, macro pads and what\n"
    "                       clear objects cut (default: the wheel's smallest round one,\n"
    "                       else 5)\n"
    "  --paint-widths MILS,...\n"
    "                       wider round apertures that paint the inside of what is\n"
    "                       painted (default: the wheel's round ones, else none)\n"
    "  --board OUTDIR       convert a whole board into OUTDIR: each INPUT a Gerber file,\n"
    "                       a drill file, a folder of them or a Gerber job file\n"
    "                       (.gbrjob); every layer's flat files for kpx and ktx, one\n"
    "                       ktx.inf, with --wheel one D-code file (D_code.01, or as\n"
    "                       --dcode-file names it), and board.job for kpx and ktx\n"
    "  --help, --version\n"
    "\n"
    "The aperture list goes beside the flat file, with the extension .apt. Every output is\n"
    "written whole or not at all. Exit status 0, 1 after an error in the file, 2 after a\n"
    "usage error.\n"
    "\n"
    "See kxd(1).\n";

// Reads the arguments after the program's name. Gives an empty text, or the usage error.
std::string readKxdOptions(const std::vector<std::string>& arguments, KxdOptions& options);

// `name` with its extension (from the last "." after the last "/") replaced by `extension`.
std::string withExtension(const std::string& name, const std::string& extension);
