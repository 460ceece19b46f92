// kpx: plots a list of Gerber files on a photoplotter over a serial link.

#include <memory>
#include "driver/kpx_program.h"

#include "platform/program_main.h"

namespace {

// The help text repeats limits that the code holds elsewhere, such as the 16 D-code files at which
// the editor wraps back to 1, so both must change together.
constexpr ProgramInfo kKpx{
    "kpx",
    "Plots up to 16 Gerber files, one after the other, on a photoplotter.\n"
    "With a board job (written by kxd --board) the plot-file list starts filled from it,\n"
    "and the list the plot starts with is written back into the job.\n"
    "Keys come from standard input (a terminal or a pipe); the screen is drawn when\n"
    "standard output is a terminal.\n"
    "Files, in the current directory:\n"
    "  kpx.inf       settings: serial port, scale spans, site title, 19 x 7 aperture table\n"
    "  D_code.01..16 pad kind of D-codes 1 to 249, one file per plot file's option\n"
    "  the Gerber files, as typed in the editor\n"
    "Environment:\n"
    "  KPX_COM1      device of serial port 1 (default /dev/ttyS0)\n"
    "  KPX_COM2      device of serial port 2 (default /dev/ttyS1)\n"
    "See kpx(1), and kpx-files(5) for the files.\n"};

}  // namespace

int main(int argc, char** argv) {
    return runProgram(kKpx, argc, argv, [](Console& console, const std::string& boardJob) {
        // The context is built on the console that runProgram hands in and is destroyed when the
        // lambda ends, also when runKpx throws.
        auto context = std::make_unique<KpxContext>(console);
        // An exception from here skips the return of 0, which thus covers just the normal ends,
        // including the operator's "N" in the editor.
        runKpx(*context, boardJob);
        return 0;
    });
}
