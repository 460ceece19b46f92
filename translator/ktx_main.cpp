// ktx: translates the Gerber layer files of one board into one "PCB FILE 4" file.

#include "platform/program_main.h"
#include "translator/ktx_program.h"

namespace {

// The 747 numbers in the text are three for each D-code: 3 x 249 = 747. The "eight" is
// kLayerSlots, so a change to either table has to be made here as well.
constexpr ProgramInfo kKtx{
    "ktx",
    "Translates up to eight Gerber layer files of one board into one PCB file.\n"
    "With a board job (written by kxd --board) the layer form starts filled from it.\n"
    "Keys come from standard input (a terminal or a pipe); the screen is drawn when\n"
    "standard output is a terminal.\n"
    "Files, in the current directory:\n"
    "  ktx.inf   the D-code shapes: 747 numbers, X size, Y size and shape of D-codes\n"
    "            1 to 249; read at the shape table, replaced on [G]\n"
    "  the layer files and the PCB file, as typed in the first screen\n"
    "See ktx(1), and kpx-files(5) for the files.\n"};

}  // namespace

// The context holds a reference to the console and lives only for this call; the summary is stored
// in the console and so outlasts it. runKtx returns nothing, so quitting at the shape table also
// gives 0 here.
int main(int argc, char** argv) {
    return runProgram(kKtx, argc, argv, [](Console& console, const std::string& boardJob) {
        KtxContext context(console);
        runKtx(context, boardJob);
        return 0;
    });
}
