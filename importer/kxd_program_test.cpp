// kxd run whole: the real binary in a temporary folder, its outputs compared whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "formats/dcode_file.h"
#include "formats/plot_time.h"
#include "platform/number_text.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_items_fixture.h"

namespace {

const std::string kKxd = KXD_PATH;

// A 10 mil track from 0,0 to X10000 and a 60 mil square pad at its end. In inch format 2.4 one
// unit is 0.1 mil, the flat file's own unit, so the coordinates reach the outputs with the same
// digits.
const std::string kBoard =
    "%FSLAX24Y24*%\n%MOIN*%\n%TF.FileFunction,Copper,L1,Top*%\n%ADD10C,0.010*%\n"
    "%ADD11R,0.060X0.060*%\nD10*\nX0Y0D02*\nX10000Y0D01*\nD11*\nX10000Y0D03*\nM02*\n";

// Names everything in the folder, so a temporary file left behind shows up as an extra name.
std::vector<std::string> filesIn(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no set order; sorting makes the comparison with a
    // fixed list possible.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KxdProgramTest, WritesTheFlatFileAndTheApertureList) {
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.standardOutput,
              "kxd: top.274: 8 blocks, 2 D-codes; aperture list top.apt\n"
              "kxd: file function Copper,L1,Top: ktx's layer form row \"Top\"; plot it with kpx "
              "not mirrored\n"
              "kxd: plot time about 1.8 s at 2400 baud: 1 stroke, 1 flash\n");
    EXPECT_EQ(folder.read("top.274"),
              std::string("G04 flat file of top.gbr, written by kxd ") + KPX_VERSION +
                  "*\nG04 units of the source: inch, format 2.4, leading zeros omitted, absolute*\n"
                  "G04 coordinates in 0.1 mil, absolute: Date Format xxxxx.*\n"
                  "D10*\nG01X10000Y0D01*\nD11*\nX10000Y0D03*\nM02*\n");
    EXPECT_EQ(
        folder.read("top.apt"),
        "# kxd aperture list of top.gbr: the D-codes of top.274, sizes in mils\n"
        "# source units inch, format 2.4, leading zeros omitted, absolute\n"
        "# file function Copper,L1,Top: ktx's layer form row \"Top\"; plot it with kpx not "
        "mirrored\n"
        "# image extent in the flat file, mils: x -5 to 1030, y -30 to 30\n"
        "# new source template x_mils y_mils hole_mils vertices rotation flashes strokes done\n"
        "D10 D10 C 10 10 0 - - 0 1 kept\n"
        "D11 D11 R 60 60 0 - - 1 0 kept\n");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"top.274", "top.apt", "top.gbr"}));
}

// The plot time is what kpx sends for the flat file on the plot room's line. Without a
// D-code file each D-code is a class of its own, on the first class's row.
TEST(KxdProgramTest, ThePlotTimeIsWhatKpxSendsForTheFlatFile) {
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const auto change = [](int apertureClass, const std::string& head) {
        return "PU;OC;" + std::string{7, 7, 7, 7, 1, static_cast<char>(apertureClass), ';'} +
               "IP 350, 300, 16922, 11580;SC 0, 16311.01953125, 0, 11102.3603515625;"
               "IW 350, 300, 16922, 11580;VS 40;PA " +
               head + ";";
    };
    const std::string kpxSends =
        // The plot file's start and the wait at the plotter at its shortest.
        "DF;IN;IM;IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;DP;OS;OS;OS;OS;OS;OS;OS;OS;OS;OS;"
        "OD;" +
        change(10, "0, 0") + "PD 1000, 0;" + change(11, "1000, 0") +
        "PU;PA 1010, 10;PA 1000, 0;PD;PD;PU;"
        // The end of the file.
        "PU;IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;PA0,0;";
    const std::string line = "kxd: plot time about " +
                             plotDuration(plotSeconds(static_cast<double>(kpxSends.size()))) +
                             " at 2400 baud: 1 stroke, 1 flash\n";
    EXPECT_EQ(line, "kxd: plot time about 1.8 s at 2400 baud: 1 stroke, 1 flash\n");
    EXPECT_NE(run.standardOutput.find("\n" + line), std::string::npos) << run.standardOutput;
}

// Counts of thousands are written with commas, the line comes last.
TEST(KxdProgramTest, ThePlotTimeCountsWithThousandsSeparated) {
    TempFolder folder;
    std::string board = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11C,0.050*%\nD10*\n";
    for (int n = 0; n < 1500; ++n)
        board += "X" + std::to_string(100 * (n % 50)) + "Y" + std::to_string(n) + "D01*\n";
    board += "D11*\n";
    for (int n = 0; n < 1204; ++n)
        board += "X" + std::to_string(100 * (n % 40)) + "Y" + std::to_string(3000 + n) + "D03*\n";
    folder.write("top.gbr", board + "M02*\n");
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string tail = " at 2400 baud: 1,500 strokes, 1,204 flashes\n";
    ASSERT_GT(run.standardOutput.size(), tail.size());
    EXPECT_EQ(run.standardOutput.substr(run.standardOutput.size() - tail.size()), tail)
        << run.standardOutput;
    EXPECT_NE(run.standardOutput.find("\nkxd: plot time about "), std::string::npos);
}

// The aperture list follows the name given with -o, folder included, and nothing appears under the
// default name.
TEST(KxdProgramTest, OutputNamedWithO) {
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    // The folder is made beforehand, so the run only has to create the files in it.
    std::filesystem::create_directory(folder.file("out"));
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"-o", "out/layer1.274", "top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(folder.exists("out/layer1.274"));
    EXPECT_TRUE(folder.exists("out/layer1.apt"));
    EXPECT_FALSE(folder.exists("top.274"));
}

TEST(KxdProgramTest, AnErrorLeavesTheEarlierOutputsAsTheyWere) {
    TempFolder folder;
    folder.write("top.274", "earlier flat file");
    folder.write("top.apt", "earlier list");
    folder.write("top.gbr",
                 "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX1Y1D03*\n%ADD11Q,1*%\nM02*\n");
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"top.gbr"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError,
              "kxd: top.gbr:6:1: error: unknown aperture template \"Q\" (no macro of that name) in "
              "%ADD11Q,1*%\n");
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(folder.read("top.274"), "earlier flat file");
    EXPECT_EQ(folder.read("top.apt"), "earlier list");
    // No half-written output may stay beside the three files that were there before the run.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"top.274", "top.apt", "top.gbr"}));
}

// What the file says it is reaches the operator's terminal as the error lines show
// text: an escape sequence, a C1 code and a byte that is no UTF-8 as \xNN.
TEST(KxdProgramTest, TheFileFunctionIsShownEscaped) {
    TempFolder folder;
    std::string board = kBoard;
    board.replace(board.find("Copper,L1,Top"), 13, "Other,\x1b]2;x\x07\xc2\x9b\xff");
    folder.write("top.gbr", board);
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string shown =
        "file function Other,\\x1B]2;x\\x07\\xC2\\x9B\\xFF: no row of ktx's layer form; plot "
        "it with kpx not mirrored\n";
    EXPECT_NE(run.standardOutput.find("\nkxd: " + shown), std::string::npos)
        << run.standardOutput;
    EXPECT_NE(folder.read("top.apt").find("\n# " + shown), std::string::npos);
}

// A conversion that takes a while from a small file: a step and repeat block of 200
// pads, copied 100 by 100 times.
std::string longConversion() {
    std::string gerber = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.001*%\nD10*\n%SRX100Y100I0.01J0.01*%\n";
    for (int n = 0; n < 200; ++n)
        gerber += "X" + std::to_string(n) + "Y" + std::to_string(n % 7) + "D03*\n";
    return gerber + "%SR*%\nM02*\n";
}

// Every signal that ends a program, in the middle of a conversion, ends kxd as the signal
// would (its status, as a shell sees it), and takes the temporary of the flat file with
// it: the earlier outputs stay as they were, and nothing else is left in the folder.
TEST(KxdProgramTest, AnEndingSignalLeavesTheEarlierOutputsAndNoTemporary) {
    for (const int signalNumber :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
          SIGPROF}) {
        TempFolder folder;
        folder.write("top.274", "earlier flat file");
        folder.write("top.apt", "earlier list");
        folder.write("top.gbr", longConversion());
        const std::vector<std::string> earlier = filesIn(folder);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The signal as a shell would leave it to the program: not ignored, not blocked.
            ::signal(signalNumber, SIG_DFL);
            // No core file in the folder from the signals that leave one.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (::chdir(folder.path.c_str()) == 0)
                ::execl(kKxd.c_str(), "kxd", "top.gbr", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the flat file's temporary is there, the conversion is under way.
        const auto start = std::chrono::steady_clock::now();
        while (filesIn(folder).size() == earlier.size() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, signalNumber);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber)
            << "signal " << signalNumber << ", status " << status;
        EXPECT_EQ(folder.read("top.274"), "earlier flat file") << signalNumber;
        EXPECT_EQ(folder.read("top.apt"), "earlier list") << signalNumber;
        EXPECT_EQ(filesIn(folder), earlier) << signalNumber;
    }
}

struct LimitedRun {
    int status = -1;  // as waitpid gives it
    std::string standardError;
};

// kxd started as a shell starts it under `ulimit`: `resource` limited to `limit`, every
// signal at its default action (SIGXFSZ too), standard output thrown away.
LimitedRun runLimited(const TempFolder& folder, const std::vector<std::string>& arguments,
                      int resource, rlim_t limit) {
    const TempFolder log;
    const std::string errors = log.file("errors");
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        for (const int signalNumber : {SIGXFSZ, SIGPIPE})
            ::signal(signalNumber, SIG_DFL);
        const int null = ::open("/dev/null", O_WRONLY);
        const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 1);
        ::dup2(error, 2);
        std::vector<char*> argv{const_cast<char*>("kxd")};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const rlimit limited{limit, limit};
        if (::chdir(folder.path.c_str()) == 0 &&
            ::setrlimit(static_cast<__rlimit_resource>(resource), &limited) == 0)
            ::execv(kKxd.c_str(), argv.data());
        ::_exit(127);
    }
    LimitedRun run;
    ::waitpid(pid, &run.status, 0);
    run.standardError = log.read("errors");
    return run;
}

// A write past the shell's file size limit is the report of a file that cannot be
// written, as on a full disk, not an end by SIGXFSZ: kxd ignores that signal itself.
TEST(KxdProgramTest, TheFileSizeLimitIsACannotWriteReport) {
    TempFolder folder;
    folder.write("top.gbr", longConversion());
    folder.write("top.274", "earlier flat file");
    folder.write("top.apt", "earlier list");
    const std::vector<std::string> before = filesIn(folder);
    const LimitedRun run = runLimited(folder, {"top.gbr"}, RLIMIT_FSIZE, 64 * 1024);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
    EXPECT_EQ(run.standardError,
              "kxd: error 3: cannot write \"top.274\": File too large (writing the flat file)\n");
    EXPECT_EQ(folder.read("top.274"), "earlier flat file");
    EXPECT_EQ(folder.read("top.apt"), "earlier list");
    EXPECT_EQ(filesIn(folder), before);
}

// Running out of memory (here the shell's limit on it, on a region of many points) is
// reported, with exit status 1; the earlier outputs stay and no temporary is left. The
// sanitizers' own memory does not fit under such a limit.
TEST(KxdProgramTest, AMemoryFailureIsReportedAndLeavesTheEarlierOutputs) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a memory limit and the sanitizers' shadow memory do not go together";
#endif
    // Its points are kept until the region ends: some 100 MB for the half million.
    std::string gerber = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.001*%\nD10*\nG36*\nX0Y0D02*\n";
    for (int n = 1; n <= 500000; ++n)
        gerber += "X" + std::to_string(n) + "Y0D01*\n";
    gerber += "X0Y0D01*\nG37*\nM02*\n";
    for (const rlim_t megabytes : {30, 50, 70}) {
        TempFolder folder;
        folder.write("top.gbr", gerber);
        folder.write("top.274", "earlier flat file");
        folder.write("top.apt", "earlier list");
        const std::vector<std::string> before = filesIn(folder);
        const LimitedRun run = runLimited(folder, {"top.gbr"}, RLIMIT_AS, megabytes << 20);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1)
            << megabytes << " MB: status " << run.status;
        EXPECT_EQ(run.standardError, "kxd: out of memory (the earlier outputs are kept)\n")
            << megabytes;
        EXPECT_EQ(folder.read("top.274"), "earlier flat file") << megabytes;
        EXPECT_EQ(folder.read("top.apt"), "earlier list") << megabytes;
        EXPECT_EQ(filesIn(folder), before) << megabytes;
    }
}

// A plain file is named for what it is, by its content (the demo's own top copper,
// which kpx plots as it is). Nothing is written.
TEST(KxdProgramTest, APlainFileIsNamedAsSuch) {
    std::ifstream demo(std::string(DEMO_FOLDER) + "/top.gbr", std::ios::binary);
    const std::string plain{std::istreambuf_iterator<char>(demo), {}};
    ASSERT_FALSE(plain.empty());
    TempFolder folder;
    folder.write("top.gbr", plain);
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"top.gbr"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError,
              "kxd: top.gbr:3:1: error: top.gbr is a plain RS-274D file: plot it with kpx as it "
              "is; its apertures live in its D-code file in X005000Y010000D03*\n");
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"top.gbr"}));
}

// The flat file is begun before the input is opened, so the empty folder also shows that this
// start leaves nothing behind.
TEST(KxdProgramTest, AMissingInputIsReported) {
    TempFolder folder;
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"none.gbr"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError,
              "kxd: error 1: cannot open \"none.gbr\": No such file or directory (reading the "
              "extended Gerber file)\n");
    EXPECT_TRUE(filesIn(folder).empty());
}

TEST(KxdProgramTest, UsageErrors) {
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "kxd: no input file (try kxd --help)\n"},
        {{"--frobnicate", "top.gbr"}, "kxd: unknown option --frobnicate (try kxd --help)\n"},
        {{"a.gbr", "b.gbr"}, "kxd: one input file only (try kxd --help)\n"},
        {{"top.gbr", "-o"}, "kxd: -o needs a file name (try kxd --help)\n"},
        {{"--wheel", "w.txt", "top.gbr"},
         "kxd: --wheel and --dcode-file go together (try kxd --help)\n"},
        {{"-o", "top.gbr", "top.gbr"},
         "kxd: the flat file \"top.gbr\" would replace the input file \"top.gbr\" (try kxd "
         "--help)\n"},
        {{"-o", "", "top.gbr"}, "kxd: -o takes a file name, not an empty one (try kxd --help)\n"},
        {{"--ktx-inf", "", "top.gbr"},
         "kxd: --ktx-inf takes a file name, not an empty one (try kxd --help)\n"},
        {{"--wheel", "", "--dcode-file", "D_code.01", "top.gbr"},
         "kxd: --wheel takes a file name, not an empty one (try kxd --help)\n"},
        {{"--wheel", "w.txt", "--dcode-file", "", "top.gbr"},
         "kxd: --dcode-file takes a file name, not an empty one (try kxd --help)\n"},
        {{"--paint-width", "", "top.gbr"},
         "kxd: --paint-width takes a width in mils from 0.5 to 500, not \"\" (try kxd --help)\n"},
        {{"--paint-widths", "10,,40", "top.gbr"},
         "kxd: --paint-widths takes widths in mils from 0.5 to 500 separated by commas, not "
         "\"10,,40\" (try kxd --help)\n"},
        {{"--paint-widths", "10,600", "top.gbr"},
         "kxd: --paint-widths takes widths in mils from 0.5 to 500 separated by commas, not "
         "\"10,600\" (try kxd --help)\n"},
        {{"", "top.gbr"}, "kxd: an empty input file name (try kxd --help)\n"},
        {{"--", "a.gbr", "b.gbr"}, "kxd: one input file only (try kxd --help)\n"},
        {{"--"}, "kxd: no input file (try kxd --help)\n"},
        {{"top.gbr", "--", "--frobnicate"}, "kxd: one input file only (try kxd --help)\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const BinaryRun run = runBinary(kKxd, folder.path, "", arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.standardError, message);
    }
    const BinaryRun help = runBinary(kKxd, folder.path, "", {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.standardOutput.rfind("Usage: kxd [options] IN.gbr\n", 0), 0u);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"top.gbr"}));
}

// No output may be the input, the wheel file or another output: the same file by its
// device and inode (a link, a hard link, a path through a linked folder) or, for a file
// not there yet, by its full name, a dangling link followed. Each is refused before
// anything is written, and every file stays as it was.
TEST(KxdProgramTest, AnOutputThatIsTheInputOrAnotherOutputIsAUsageError) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-o", "./top.gbr", "top.gbr"},
         "the flat file \"./top.gbr\" would replace the input file \"top.gbr\""},
        {{"-o", "link.274", "top.gbr"},
         "the flat file \"link.274\" would replace the input file \"top.gbr\""},
        {{"-o", "hard.274", "top.gbr"},
         "the flat file \"hard.274\" would replace the input file \"top.gbr\""},
        {{"-o", "here/top.gbr", "top.gbr"},
         "the flat file \"here/top.gbr\" would replace the input file \"top.gbr\""},
        {{"-o", "c.apt", "top.gbr"},
         "the flat file \"c.apt\" and the aperture list \"c.apt\" would be one file"},
        {{"--ktx-inf", "d.274", "-o", "d.274", "top.gbr"},
         "the flat file \"d.274\" and --ktx-inf \"d.274\" would be one file"},
        {{"--ktx-inf", "sub/../top.274", "top.gbr"},
         "the flat file \"top.274\" and --ktx-inf \"sub/../top.274\" would be one file"},
        {{"--ktx-inf", "top.apt", "top.gbr"},
         "the aperture list \"top.apt\" and --ktx-inf \"top.apt\" would be one file"},
        {{"--ktx-inf", "top.gbr", "top.gbr"},
         "--ktx-inf \"top.gbr\" would replace the input file \"top.gbr\""},
        {{"--wheel", "wheel.txt", "--dcode-file", "wheel.txt", "top.gbr"},
         "--dcode-file \"wheel.txt\" would replace the wheel file \"wheel.txt\""},
        {{"--wheel", "wheel.txt", "--dcode-file", "D_code.02", "-o", "wheel.txt", "top.gbr"},
         "the flat file \"wheel.txt\" would replace the wheel file \"wheel.txt\""},
        {{"--wheel", "wheel.txt", "--dcode-file", "inf", "--ktx-inf", "./inf", "top.gbr"},
         "--ktx-inf \"./inf\" and --dcode-file \"inf\" would be one file"},
        {{"--wheel", "wheel.txt", "--dcode-file", "dangling", "--ktx-inf", "aimed.inf", "top.gbr"},
         "--ktx-inf \"aimed.inf\" and --dcode-file \"dangling\" would be one file"},
    };
    for (const auto& [arguments, message] : cases) {
        TempFolder folder;
        folder.write("top.gbr", kBoard);
        folder.write("wheel.txt", "1 round 10\n");
        std::filesystem::create_symlink("top.gbr", folder.file("link.274"));
        std::filesystem::create_hard_link(folder.file("top.gbr"), folder.file("hard.274"));
        std::filesystem::create_directory_symlink(".", folder.file("here"));
        std::filesystem::create_symlink("aimed.inf", folder.file("dangling"));
        const std::vector<std::string> before = filesIn(folder);
        const BinaryRun run = runBinary(kKxd, folder.path, "", arguments);
        EXPECT_EQ(run.exitStatus, 2) << message;
        EXPECT_EQ(run.standardError, "kxd: " + message + " (try kxd --help)\n");
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(filesIn(folder), before) << message;
        EXPECT_EQ(folder.read("top.gbr"), kBoard) << message;
        EXPECT_EQ(folder.read("wheel.txt"), "1 round 10\n") << message;
    }
}

// After "--" every argument is a file name, one that begins with "-" too.
TEST(KxdProgramTest, TwoDashesEndTheOptions) {
    TempFolder folder;
    folder.write("-top.gbr", kBoard);
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"--origin", "--", "-top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"-top.274", "-top.apt", "-top.gbr"}));
    EXPECT_NE(folder.read("-top.apt").find("(--origin)"), std::string::npos);
}

// "ktx.inf" as ktx writes it, all zeros but the given D-codes' three numbers.
std::string shapeFile(const std::vector<std::pair<int, std::array<float, 3>>>& entries) {
    // 249 D-codes of three numbers each. D-code 1 has index 0, so D10 fills the indexes 27 to 29.
    std::vector<float> values(747, 0);
    for (const auto& [dcode, numbers] : entries) {
        for (int n = 0; n < 3; ++n)
            values[static_cast<std::size_t>((dcode - 1) * 3 + n)] =
                numbers[static_cast<std::size_t>(n)];
    }
    std::string text;
    for (const float v : values)
        text += screenNumber(v) + "\r\n";
    return text;
}

// A drill file is told by its content, whatever its name (here one without a header,
// named as a Gerber file): its holes become flashes of one round D-code a size, smallest
// first, which --ktx-inf and --wheel set as they do for Gerber.
TEST(KxdProgramTest, ADrillFileConvertsWithItsShapesAndPadKinds) {
    TempFolder folder;
    folder.write("holes.gbr",
                 "T01C0.040\r\nT02C0.020\r\nT01\r\nX1000Y1000\r\nX2000Y1000\r\nT02\r\n"
                 "X3000Y1000\r\nM30\r\n");
    folder.write("wheel.txt", "1 round 20\n2 round 40\n");
    const BinaryRun run = runBinary(kKxd, folder.path, "",
                                    {"--ktx-inf", "ktx.inf", "--wheel", "wheel.txt",
                                     "--dcode-file", "D_code.05", "holes.gbr"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find("kxd: holes.274: 9 blocks, 2 D-codes; aperture list "
                                      "holes.apt\n"),
              std::string::npos)
        << run.standardOutput;
    EXPECT_NE(run.standardOutput.find("kxd: a drill file: its drill film is plotted with kpx not "
                                      "mirrored\n"),
              std::string::npos);
    const std::string flat = folder.read("holes.274");
    EXPECT_NE(flat.find("D11*\nX1000Y1000D03*\nX2000Y1000D03*\nD10*\nX3000Y1000D03*\nM02*\n"),
              std::string::npos)
        << flat;
    EXPECT_NE(folder.read("holes.apt").find("D10 T2 C 20 20 0 - - 1 0 kept\n"
                                            "D11 T1 C 40 40 0 - - 2 0 kept\n"),
              std::string::npos);
    EXPECT_EQ(folder.read("ktx.inf"), shapeFile({{10, {20, 20, 1}}, {11, {40, 40, 1}}}));
    // The file's first line is D1 to D10: the 20 mil holes take class 1, the 40 mil class 2.
    std::string dcodes = "0,0,0,0,0,0,0,0,0,1\r\n2,0,0,0,0,0,0,0,0,0\r\n";
    for (int line = 2; line < 24; ++line)
        dcodes += "0,0,0,0,0,0,0,0,0,0\r\n";
    EXPECT_EQ(folder.read("D_code.05"), dcodes + "0,0,0,0,0,0,0,0,0\r\n");
}

TEST(KxdProgramTest, KtxInfGetsTheFlatFilesDcodesAndKeepsTheRest) {
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    // None there: made from 747 zeros.
    BinaryRun run = runBinary(kKxd, folder.path, "", {"--ktx-inf", "ktx.inf", "top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The track's round aperture gets shape code 1 and the square pad code 2, both with their
    // sizes in mils.
    EXPECT_EQ(folder.read("ktx.inf"), shapeFile({{10, {10, 10, 1}}, {11, {60, 60, 2}}}));
    EXPECT_NE(run.standardOutput.find("kxd: ktx.inf: sizes and shapes of the 2 D-codes set, the "
                                      "other entries kept\n"),
              std::string::npos);
    // An earlier one keeps the entries of other boards, as ktx wrote them: D10 belongs to
    // one, so the board takes the D-codes that are free, or hold its own apertures.
    folder.write(
        "ktx.inf",
        shapeFile({{5, {1.5f, 2, 3}}, {10, {99, 99, 9}}, {12, {60, 60, 2}}, {200, {7, 8, 1}}}));
    run = runBinary(kKxd, folder.path, "", {"--ktx-inf", "ktx.inf", "top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The 10 mil round cannot have D10, which holds 99, 99, 9, and takes the empty D11. The 60 mil
    // square finds its own numbers at D12 and uses that entry. D5 and D200 are not touched.
    EXPECT_EQ(folder.read("ktx.inf"), shapeFile({{5, {1.5f, 2, 3}},
                                                 {10, {99, 99, 9}},
                                                 {11, {10, 10, 1}},
                                                 {12, {60, 60, 2}},
                                                 {200, {7, 8, 1}}}));
    // The flat file must select the same D-codes that the table now describes, D11 for the track
    // and D12 for the pad.
    EXPECT_NE(folder.read("top.274").find("D11*\nG01X10000Y0D01*\nD12*\nX10000Y0D03*\nM02*\n"),
              std::string::npos);
    // A short one is refused, and nothing is written.
    folder.write("ktx.inf", "1,2,3\r\n");
    // The runs above left a flat file; without removing it, the check at the end could not tell
    // whether this run wrote one.
    std::filesystem::remove(folder.file("top.274"));
    run = runBinary(kKxd, folder.path, "", {"--ktx-inf", "ktx.inf", "top.gbr"});
    EXPECT_EQ(run.exitStatus, 1);
    // Only the start of the message is compared, since more text may follow the count.
    EXPECT_EQ(run.standardError.rfind("kxd: error 4: too few items in \"ktx.inf\": it holds 3 "
                                      "numbers, not 747",
                                      0),
              0u)
        << run.standardError;
    EXPECT_EQ(folder.read("ktx.inf"), "1,2,3\r\n");
    EXPECT_FALSE(folder.exists("top.274"));
}

// All outputs or none: a disk that fills (here the shell's file size limit) while the
// last output is written leaves the earlier flat file and list beside the earlier
// table, not new ones beside an old one, and no temporary.
TEST(KxdProgramTest, AnOutputThatCannotBeWrittenLeavesEveryEarlierOutput) {
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    folder.write("top.274", "earlier flat file");
    folder.write("top.apt", "earlier list");
    const std::string earlierTable = shapeFile({{10, {99, 99, 9}}});
    folder.write("ktx.inf", earlierTable);
    const std::vector<std::string> before = filesIn(folder);
    // The flat file and the list fit; the 747 lines of the table do not.
    RunLimits limits;
    limits.fileSizeLimit = 1000;
    const BinaryRun run =
        runBinary(kKxd, folder.path, "", {"--ktx-inf", "ktx.inf", "top.gbr"}, {}, 60, limits);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError,
              "kxd: error 3: cannot write \"ktx.inf\": File too large (saving the D-code "
              "shapes)\n");
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(folder.read("top.274"), "earlier flat file");
    EXPECT_EQ(folder.read("top.apt"), "earlier list");
    EXPECT_EQ(folder.read("ktx.inf"), earlierTable);
    EXPECT_EQ(filesIn(folder), before);
}

TEST(KxdProgramTest, WheelGivesTheDcodeFileAndListsWhatIsOff) {
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    folder.write("wheel.txt", "# the plotter's wheel\n1 round 10\n2 square 50\n");
    const auto dcodeFile = [](const std::string& first, const std::string& second) {
        std::string text = first + "\r\n" + second + "\r\n";
        for (int line = 2; line < 24; ++line)
            text += "0,0,0,0,0,0,0,0,0,0\r\n";
        return text + "0,0,0,0,0,0,0,0,0\r\n";
    };
    // The wheel has no 60 mil square: that pad is painted with strokes of its 50 mil
    // square, which fits inside it whole, in a D-code of its own with that class.
    BinaryRun run = runBinary(kKxd, folder.path, "",
                              {"--wheel", "wheel.txt", "--dcode-file", "D_code.02", "top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find("painted: 3 strokes with D11 (square 50 mil), 1 areas\n"),
              std::string::npos)
        << run.standardOutput;
    EXPECT_NE(run.standardOutput.find("kxd: D_code.02: pad kinds from wheel.txt, 0 D-codes off by "
                                      "more than 5 % or of another shape\n"),
              std::string::npos);
    EXPECT_EQ(folder.read("D_code.02"), dcodeFile("0,0,0,0,0,0,0,0,0,1", "2,0,0,0,0,0,0,0,0,0"));
    // Without the square the pad is painted with the round paint aperture; one the wheel
    // does not hold is listed with the class nearest to it.
    folder.write("wheel.txt", "# the plotter's wheel\n1 round 10\n");
    run = runBinary(
        kKxd, folder.path, "",
        {"--wheel", "wheel.txt", "--dcode-file", "D_code.02", "--paint-width", "8", "top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError,
              "kxd: D11 (round 8 mils): nearest is class 1, round 10 mils, off by 25.0 %\n");
    EXPECT_NE(run.standardOutput.find("kxd: D_code.02: pad kinds from wheel.txt, 1 D-codes off by "
                                      "more than 5 % or of another shape (listed on standard "
                                      "error)\n"),
              std::string::npos);
    EXPECT_EQ(folder.read("D_code.02"), dcodeFile("0,0,0,0,0,0,0,0,0,1", "1,0,0,0,0,0,0,0,0,0"));
    // An earlier D-code file keeps the entries of D-codes the flat file does not use.
    folder.write("D_code.02", dcodeFile("7,0,0,0,0,0,0,0,0,5", "5,9,0,0,0,0,0,0,0,0"));
    const BinaryRun again = runBinary(
        kKxd, folder.path, "", {"--wheel", "wheel.txt", "--dcode-file", "D_code.02", "top.gbr"});
    EXPECT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_EQ(folder.read("D_code.02"), dcodeFile("7,0,0,0,0,0,0,0,0,1", "5,9,0,0,0,0,0,0,0,0"));
}

// With the demo wheel a pad gets a pad kind only when kpx then exposes it as it is. A
// drawn circle pad is the circle stroked with class 19, the wheel's 120 mil: kind 23 makes
// a disc of 220 mils, kind 22 one of 194, not a 102 or a 70.9 mil pad. The 102 mil pad is
// class 17's 100 mil; no class is within 5 % of 70.9 mils, so that pad is painted. Class
// 7 is kept for the hole pass: the 30 mil track is painted, not drawn with it.
TEST(KxdProgramTest, DemoWheelGivesAPadKindOnlyToWhatItExposesAsItIs) {
    TempFolder folder;
    folder.write("pads.gbr",
                 "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.102*%\n%ADD11C,0.0709*%\n%ADD12C,0.030*%\n"
                 "D10*\nX0Y0D03*\nX20000Y0D03*\nD11*\nX0Y20000D03*\nX20000Y20000D03*\n"
                 "D12*\nX0Y40000D02*\nX30000Y40000D01*\nM02*\n");
    const std::string wheel = std::string(DEMO_FOLDER) + "/wheel.txt";
    const BinaryRun run = runBinary(kKxd, folder.path, "",
                                    {"--wheel", wheel, "--dcode-file", "D_code.01", "pads.gbr"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardOutput.find(" 0 D-codes off by more than 5 %"), std::string::npos)
        << run.standardOutput;
    const std::string list = folder.read("pads.apt");
    EXPECT_NE(list.find("\nD10 D10 C 102 102 0 - - 2 0 kept\n"), std::string::npos) << list;
    EXPECT_NE(list.find("# painted: D11 C 70.9 70.9 0 - - 2 0\n"), std::string::npos) << list;
    EXPECT_NE(list.find("# painted: D12 C 30 30 0 - - 0 1\n"), std::string::npos) << list;
    TextItemReader items = textItemsFrom(folder.read("D_code.01"), "D_code.01");
    const DcodeTable kinds = readDcodeFile(items);
    EXPECT_EQ(kinds[10], 17);
    for (int dcode = 11; dcode <= kHighestDcode; ++dcode) {
        // The paint apertures, the wheel's 5 mil, which hatches the 30 mil track, and
        // its 40 mil, a full circle of which paints a 70.9 mil pad whole; and the class
        // the wheel keeps for the hole pass on the last D-code, which kpx's hole pass
        // looks for; nothing else.
        const float expected = dcode == 11               ? 1
                               : dcode == 12             ? 8
                               : dcode == kHighestDcode ? 7
                                                        : 0;
        EXPECT_EQ(kinds[dcode], expected) << "D" << dcode;
    }
}

// With the demo wheel a pour is painted inside with the wheel's wider round apertures,
// its edges with the 5 mil one; the painting comes after the file's own objects, each
// paint aperture's strokes together, so that the wheel turns to each once; and the
// D-code file gives each paint aperture its class.
TEST(KxdProgramTest, DemoWheelPaintsWithItsWiderRoundAperturesGroupedAtTheEnd) {
    TempFolder folder;
    folder.write("pour.gbr",
                 "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.102*%\n"
                 "G36*\nX0Y0D02*\nG01X50000Y0D01*\nX50000Y30000D01*\nX0Y30000D01*\nX0Y0D01*\nG37*\n"
                 "D10*\nX80000Y0D03*\n"
                 "G36*\nX0Y50000D02*\nX40000Y50000D01*\nX40000Y90000D01*\nX0Y90000D01*\n"
                 "X0Y50000D01*\nG37*\nM02*\n");
    const std::string wheel = std::string(DEMO_FOLDER) + "/wheel.txt";
    const BinaryRun run = runBinary(kKxd, folder.path, "",
                                    {"--wheel", wheel, "--dcode-file", "D_code.01", "pour.gbr"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find(" (5 mil): "), std::string::npos) << run.standardOutput;
    EXPECT_NE(run.standardOutput.find(" (120 mil): "), std::string::npos) << run.standardOutput;

    // Each D-code is selected once, the pad's first: the painting follows the file's own.
    const std::string flat = folder.read("pour.274");
    std::vector<int> selected;
    for (std::size_t at = flat.find("\nD"); at != std::string::npos; at = flat.find("\nD", at + 1))
        selected.push_back(std::stoi(flat.substr(at + 2)));
    ASSERT_GE(selected.size(), 3u) << flat;
    EXPECT_EQ(selected.front(), 10);
    const std::size_t pad = flat.find("X8000Y0D03*");
    ASSERT_NE(pad, std::string::npos);
    EXPECT_LT(pad, flat.find("\nD11*\n")) << flat;
    for (std::size_t n = 0; n < selected.size(); ++n) {
        for (std::size_t m = n + 1; m < selected.size(); ++m)
            EXPECT_NE(selected[n], selected[m]) << "D" << selected[n] << " selected again";
    }

    // The list names every paint aperture; the D-code file gives each its class.
    const std::string list = folder.read("pour.apt");
    TextItemReader items = textItemsFrom(folder.read("D_code.01"), "D_code.01");
    const DcodeTable kinds = readDcodeFile(items);
    int paintApertures = 0;
    for (std::size_t n = 1; n < selected.size(); ++n) {
        const int dcode = selected[n];
        const std::size_t line = list.find("\nD" + std::to_string(dcode) + " - C ");
        ASSERT_NE(line, std::string::npos) << list;
        const std::string entry = list.substr(line + 1, list.find('\n', line + 1) - line - 1);
        EXPECT_NE(entry.find(" paint aperture"), std::string::npos) << entry;
        const double mils = std::stod(entry.substr(entry.find(" C ") + 3));
        // The wheel's classes of those sizes.
        const std::vector<std::pair<double, int>> classes = {
            {5, 1}, {12, 4}, {40, 8}, {50, 9}, {120, 19}};
        bool found = false;
        for (const auto& [size, kind] : classes) {
            if (size != mils) continue;
            found = true;
            EXPECT_EQ(kinds[static_cast<std::size_t>(dcode)], kind) << entry;
        }
        EXPECT_TRUE(found) << entry;
        ++paintApertures;
    }
    EXPECT_GE(paintApertures, 2);
}

// With the demo wheel a flash the wheel has no aperture for, but its apertures make whole,
// is made of a few of them: a pad with a round hole of concentric full circles (each two
// half arcs in the flat file), a rounded rectangle as CAD programs write it of flashes and
// strokes of its square and round apertures; the paint aperture is not needed for them.
TEST(KxdProgramTest, DemoWheelMakesPadsItHasNoApertureForOfAFewOfItsOwn) {
    const std::string head =
        "%FSLAX46Y46*%\n%MOMM*%\n"
        "%AMRoundRect*\n0 a rectangle with rounded corners*\n"
        "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n"
        "1,1,$1+$1,$2,$3*\n1,1,$1+$1,$4,$5*\n1,1,$1+$1,$6,$7*\n1,1,$1+$1,$8,$9*\n"
        "20,1,$1+$1,$2,$3,$4,$5,0*\n20,1,$1+$1,$4,$5,$6,$7,0*\n"
        "20,1,$1+$1,$6,$7,$8,$9,0*\n20,1,$1+$1,$8,$9,$2,$3,0*%\n";
    struct Case {
        const char* name;
        std::string aperture;
        std::size_t mostMovesAPad;  // strokes and flashes of the paint apertures
    };
    const std::vector<Case> cases = {
        {"pad with a hole", "%ADD10C,1.524000X0.762000*%\n", 2},
        {"rounded rectangle",
         "%ADD10RoundRect,0.250000X-0.625000X-0.400000X0.625000X-0.400000X0.625000X0.400000X"
         "-0.625000X0.400000*%\n",
         6},
    };
    const std::string wheel = std::string(DEMO_FOLDER) + "/wheel.txt";
    for (const Case& c : cases) {
        TempFolder folder;
        std::string gerber = head + c.aperture + "D10*\n";
        constexpr int kPads = 10;
        for (int n = 0; n < kPads; ++n)
            gerber += "X" + std::to_string(n * 5000000) + "Y0D03*\n";
        folder.write("pads.gbr", gerber + "M02*\n");
        const BinaryRun run = runBinary(kKxd, folder.path, "",
                                        {"--wheel", wheel, "--dcode-file", "D_code.01", "pads.gbr"});
        ASSERT_EQ(run.exitStatus, 0) << c.name << ": " << run.standardError;
        EXPECT_EQ(run.standardOutput.find("(5 mil)"), std::string::npos)
            << c.name << ": " << run.standardOutput;
        const std::string flat = folder.read("pads.274");
        std::size_t moves = 0, arcs = 0;
        std::istringstream blocks(flat);
        for (std::string block; std::getline(blocks, block);) {
            if (block.ends_with("D01*") || block.ends_with("D03*")) ++moves;
            if (block.find("G02") != std::string::npos || block.find("G03") != std::string::npos ||
                (block.find('I') != std::string::npos && block.ends_with("D01*")))
                ++arcs;
        }
        EXPECT_GT(moves, 0u) << c.name << ": " << flat;
        EXPECT_LE(moves, kPads * c.mostMovesAPad) << c.name << ": " << flat;
        if (c.name == std::string("pad with a hole")) {
            EXPECT_LE(arcs, kPads * 4u) << flat;
        }
    }
}

// The hole pass takes the first D-code of kind 7: an entry that names it already is
// enough, and one kxd adds goes on the highest free D-code, never on one it writes.
TEST(KxdProgramTest, TheHolePassKeepsAnEntryOfItsClass) {
    const std::string wheel = std::string(DEMO_FOLDER) + "/wheel.txt";
    const auto kindsAfter = [&](const std::vector<std::pair<int, int>>& earlier) {
        TempFolder folder;
        folder.write("top.gbr", kBoard);
        std::vector<int> entries(kHighestDcode + 1, 0);
        for (const auto& [dcode, kind] : earlier)
            entries[static_cast<std::size_t>(dcode)] = kind;
        std::string text;
        for (int dcode = 1; dcode <= kHighestDcode; ++dcode)
            text += std::to_string(entries[static_cast<std::size_t>(dcode)]) +
                    (dcode % 10 == 0 ? "\r\n" : ",");
        folder.write("D_code.01", text);
        const BinaryRun run = runBinary(kKxd, folder.path, "",
                                        {"--wheel", wheel, "--dcode-file", "D_code.01", "top.gbr"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        TextItemReader items = textItemsFrom(folder.read("D_code.01"), "D_code.01");
        return readDcodeFile(items);
    };
    const DcodeTable named = kindsAfter({{150, 7}});
    EXPECT_EQ(named[150], 7);
    EXPECT_EQ(named[kHighestDcode], 0);
    const DcodeTable added = kindsAfter({{kHighestDcode, 3}});
    EXPECT_EQ(added[kHighestDcode], 3);
    EXPECT_EQ(added[kHighestDcode - 1], 7);
}

// Each entry of an earlier D-code file that the flat file does not use is kept as the
// kind kpx reads from it: a kind written with a fraction is its nearest whole kind,
// halves to even, so the D-code plots with the same aperture after kxd as before.
TEST(KxdProgramTest, TheEntriesItKeepsAreTheKindsKpxReads) {
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    // No square: the flat file's one D-code is the round 10 that paints the square pad.
    folder.write("wheel.txt", "1 round 10\n");
    // D-code, its entry in the file, the entry kxd writes.
    const std::vector<std::tuple<int, std::string, std::string>> entries = {
        {200, "2.6", "3"},     {201, "2.5", "2"},   {202, "3.5", "4"},
        {203, "-0.4", "0"},    {204, "-0.6", "-1"}, {205, "19.5", "20"},
        {206, "1E9", "1e+09"}, {10, "7.6", "1"},  // the flat file's D-code: the wheel's class
    };
    std::vector<std::string> before(kHighestDcode + 1, "0");
    std::vector<std::string> after = before;
    for (const auto& [dcode, entry, kept] : entries) {
        before[static_cast<std::size_t>(dcode)] = entry;
        after[static_cast<std::size_t>(dcode)] = kept;
    }
    const auto fileOf = [](const std::vector<std::string>& items) {
        std::string text;
        for (int dcode = 1; dcode <= kHighestDcode; ++dcode)
            text += items[static_cast<std::size_t>(dcode)] +
                    (dcode % 10 == 0 || dcode == kHighestDcode ? "\r\n" : ",");
        return text;
    };
    folder.write("D_code.02", fileOf(before));
    const BinaryRun run = runBinary(
        kKxd, folder.path, "", {"--wheel", "wheel.txt", "--dcode-file", "D_code.02", "top.gbr"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(folder.read("D_code.02"), fileOf(after));

    TextItemReader earlier = textItemsFrom(fileOf(before), "D_code.02");
    TextItemReader rewritten = textItemsFrom(folder.read("D_code.02"), "D_code.02");
    const DcodeTable kpxBefore = readDcodeFile(earlier);
    const DcodeTable kpxAfter = readDcodeFile(rewritten);
    for (int dcode = 11; dcode <= kHighestDcode; ++dcode)
        EXPECT_EQ(kpxAfter[dcode], kpxBefore[dcode]) << "D" << dcode;
    EXPECT_EQ(kpxAfter[200], 3);
    EXPECT_EQ(kpxAfter[10], 1);
}

TEST(KxdProgramTest, ABadWheelFileWritesNothing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1 round 10\n2 hexagon 50\n",
         "kxd: wheel.txt:2: unknown shape \"hexagon\" (round, square or rectangle)\n"},
        {"", "kxd: wheel.txt: no aperture class on the wheel (an empty wheel file)\n"},
    };
    for (const auto& [wheel, message] : cases) {
        TempFolder folder;
        folder.write("top.gbr", kBoard);
        folder.write("wheel.txt", wheel);
        const BinaryRun run = runBinary(
            kKxd, folder.path, "", {"--wheel", "wheel.txt", "--dcode-file", "D_code.02", "top.gbr"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.standardError, message);
        EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"top.gbr", "wheel.txt"}));
    }
    // A pipe that nothing writes to: read at once as the empty wheel it is not.
    TempFolder folder;
    folder.write("top.gbr", kBoard);
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    const BinaryRun run = runBinary(
        kKxd, folder.path, "", {"--wheel", "fifo", "--dcode-file", "D_code.02", "top.gbr"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "kxd: fifo: not a regular file, as a wheel file is\n");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"fifo", "top.gbr"}));
}

}  // namespace
