// gerber_bench: how fast the Gerber input takes a large photoplot file, measured
// against the plainest possible read of the same file.
//
//   gerber_bench generate FILE SIZE_MB   writes a layer of ordinary blocks, SIZE_MB MiB
//   gerber_bench pads FILE COUNT          writes COUNT pads in one band of 4 mils, each
//                                         with tracks to and from it (see writePadRow)
//   gerber_bench measure FILE [RUNS]      times both passes RUNS times each (default 7)
//   gerber_bench plain FILE               times one plain pass and prints its seconds
//
// The plain pass reads the file in 1024-byte records and counts the "*"; the Gerber
// pass restarts the reader and takes every block through nextBlock and parseBlock.
// Each run of a pass is a child process of its own, so its peak memory is its alone,
// and the two passes take turns, so that a machine whose speed drifts slows both alike:
// the ratio is given for the best run of each and as the median of the turns' ratios.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "gerber/gerber_reader.h"
#include "gerber/word_parser.h"
#include "platform/error_report.h"
#include "platform/record_file.h"

namespace {

constexpr std::int64_t kMebibyte = 1024 * 1024;

// ---- generate -------------------------------------------------------------------

// A board's worth of tracks, pads and arcs, in the leading-zero six-digit form that
// photoplot files of this kind carry, one block per line.
struct LayerWriter {
    std::mt19937 random{20240611};
    int x = 50000;
    int y = 50000;
    std::string text;

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    void step() {
        x = std::clamp(x + between(-2500, 2500), 0, 999999);
        y = std::clamp(y + between(-2500, 2500), 0, 999999);
    }

    void coordinate(char letter, int value) {
        char word[16];
        std::snprintf(word, sizeof word, "%c%06d", letter, value);
        text += word;
    }

    void offset(char letter, int value) {
        char word[16];
        std::snprintf(word, sizeof word, "%c%s%05d", letter, value < 0 ? "-" : "", std::abs(value));
        text += word;
    }

    // A file as the photoplotter room gets them: apertures named only by D-code (their
    // shapes come from the D-code files and "ktx.inf"), and no parameter blocks, whose
    // letters the programs would read as words ("%MOIN*%" as M00, an end of program).
    void header() { text += "G04 Generated test layer*\r\nG01*\r\nG54D10*\r\n"; }

    void block() {
        const int kind = between(0, 99);
        if (kind < 3) {
            text += "G54D" + std::to_string(between(10, 30)) + "*\r\n";
            return;
        }
        step();
        if (kind >= 80 && kind < 88) text += "G01";
        if (kind >= 88) text += kind < 94 ? "G02" : "G03";
        // Along a track often only one coordinate changes.
        const bool onlyX = kind >= 20 && kind < 30;
        const bool onlyY = kind >= 30 && kind < 40;
        if (!onlyY) coordinate('X', x);
        if (!onlyX) coordinate('Y', y);
        if (kind >= 88) {
            offset('I', between(-9999, 9999));
            offset('J', between(-9999, 9999));
        }
        if (kind < 20) {
            text += "D02*\r\n";  // a move with the shutter closed
        } else if (kind >= 60 && kind < 80) {
            text += "D03*\r\n";  // a flash
        } else {
            text += "D01*\r\n";  // an exposing track or arc
        }
    }
};

int generate(const std::string& name, std::int64_t sizeMb) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "gerber_bench: cannot write " << name << "\n";
        return 1;
    }
    const std::int64_t wanted = sizeMb * kMebibyte;
    LayerWriter layer;
    layer.header();
    std::int64_t written = 0;
    while (written + static_cast<std::int64_t>(layer.text.size()) < wanted) {
        layer.block();
        if (layer.text.size() >= 64 * 1024) {
            out.write(layer.text.data(), static_cast<std::streamsize>(layer.text.size()));
            written += static_cast<std::int64_t>(layer.text.size());
            layer.text.clear();
        }
    }
    layer.text += "M02*\r\n";
    out.write(layer.text.data(), static_cast<std::streamsize>(layer.text.size()));
    out.close();
    if (!out) {
        std::cerr << "gerber_bench: cannot write " << name << "\n";
        return 1;
    }
    return 0;
}

// A row of pads as dense as the track trimming ever meets: COUNT flashes of D10 (a pad
// in the demo D-code file) at even X from 0 to 17270 mils, in a scattered order, all
// with Y in 1000..1003, one band of 4. The shutter stays open from the first track on,
// so each pad is reached by a track from the stub before it and left by a 1 mil stub
// to the odd X beside it, where no pad lies: every track has one end on a pad and one
// beside the pads. The coordinates are whole mils, for kpx's default divisor of 1.
void writePadRow(std::string& text, std::int64_t pad) {
    constexpr std::int64_t kEvenKeys = 8636;  // 0, 2, .. 17270
    const std::int64_t x = 2 * (pad * 3371 % kEvenKeys);
    text += "X" + std::to_string(x);
    if (pad % 1000 == 0) text += "Y" + std::to_string(1000 + pad / 1000 % 4);
    text += "D03*\r\nX" + std::to_string(x + 1) + "D01*\r\n";
}

int generatePads(const std::string& name, std::int64_t count) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "gerber_bench: cannot write " << name << "\n";
        return 1;
    }
    std::string text = "G04 Generated dense pad row*\r\nG01*\r\nG54D10*\r\n";
    for (std::int64_t pad = 0; pad < count; ++pad) {
        writePadRow(text, pad);
        if (text.size() >= 64 * 1024) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    text += "M02*\r\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::cerr << "gerber_bench: cannot write " << name << "\n";
        return 1;
    }
    return 0;
}

// ---- measure --------------------------------------------------------------------

struct PassResult {
    double seconds = 0;
    std::int64_t count = 0;     // "*" or blocks
    std::int64_t tooLarge = 0;  // blocks whose number overflowed
    double checksum = 0;        // keeps the parsed values alive
};

PassResult plainPass(const std::string& name) {
    RecordFile file = openRecordFile(name, "timing the plain read");
    PassResult result;
    const auto start = std::chrono::steady_clock::now();
    char record[kRecordSize];
    const std::int64_t records = (file.length + kRecordSize - 1) / kRecordSize;
    for (std::int64_t number = 1; number <= records; ++number) {
        readRecord(file, number, record);
        for (const char c : record)
            result.count += c == '*' ? 1 : 0;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

PassResult gerberPass(const std::string& name) {
    RecordFile file = openRecordFile(name, "timing the Gerber input");
    PassResult result;
    const auto start = std::chrono::steady_clock::now();
    GerberReader reader;
    restartReader(reader, file);
    ParsedBlock parsed;
    while (true) {
        const BlockText block = nextBlock(reader);
        if (isEndMark(block)) break;
        ++result.count;
        if (!parseBlock(block, parsed)) ++result.tooLarge;
        result.checksum += parsed.x + parsed.y + parsed.d;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

struct Measured {
    PassResult best;
    long peakKb = 0;
};

// Runs `pass` once in a child process; the child's peak resident memory comes from the
// system's accounting of it.
template <typename Pass>
bool measureInChild(Pass pass, const std::string& name, Measured& measured) {
    int channel[2];
    if (::pipe(channel) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(channel[0]);
        PassResult result;
        int status = 0;
        try {
            result = pass(name);
        } catch (const FatalError& error) {
            std::cerr << errorReportLine("gerber_bench", error) << "\n";
            status = 1;
        }
        const ssize_t sent = ::write(channel[1], &result, sizeof result);
        ::_exit(sent == static_cast<ssize_t>(sizeof result) ? status : 1);
    }
    ::close(channel[1]);
    const ssize_t got = ::read(channel[0], &measured.best, sizeof measured.best);
    ::close(channel[0]);
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return false;
    measured.peakKb = usage.ru_maxrss;
    return got == static_cast<ssize_t>(sizeof measured.best) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

double megabytes(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

int measure(const std::string& name, int runs) {
    try {
        // One untimed read first, so both passes find the file in the page cache.
        plainPass(name);
    } catch (const FatalError& error) {
        std::cerr << errorReportLine("gerber_bench", error) << "\n";
        return 1;
    }
    Measured plain;
    Measured gerber;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        Measured plainRun;
        Measured gerberRun;
        if (!measureInChild(plainPass, name, plainRun) ||
            !measureInChild(gerberPass, name, gerberRun)) {
            std::cerr << "gerber_bench: a timing pass failed\n";
            return 1;
        }
        ratios.push_back(gerberRun.best.seconds / plainRun.best.seconds);
        for (auto [best, latest] : {std::pair{&plain, &plainRun}, std::pair{&gerber, &gerberRun}}) {
            const long peak = std::max(best->peakKb, latest->peakKb);
            if (run == 0 || latest->best.seconds < best->best.seconds) *best = *latest;
            best->peakKb = peak;
        }
    }
    std::sort(ratios.begin(), ratios.end());
    const double medianRatio =
        ratios.size() % 2 == 1 ? ratios[ratios.size() / 2]
                               : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
    struct rusage self {};
    ::getrusage(RUSAGE_SELF, &self);

    const RecordFile file = openRecordFile(name, "sizing the file");
    const double ratio = gerber.best.seconds / plain.best.seconds;
    const long peakKb = std::max({plain.peakKb, gerber.peakKb, self.ru_maxrss});
    std::printf("file              %s, %.1f MiB, %d runs of each pass, in turn\n", name.c_str(),
                static_cast<double>(file.length) / kMebibyte, runs);
    std::printf("(a) plain read    %8.3f s  %10lld \"*\"     peak %6.1f MiB\n", plain.best.seconds,
                static_cast<long long>(plain.best.count), megabytes(plain.peakKb));
    std::printf("(b) Gerber input  %8.3f s  %10lld blocks  peak %6.1f MiB\n", gerber.best.seconds,
                static_cast<long long>(gerber.best.count), megabytes(gerber.peakKb));
    std::printf("ratio b/a         %8.2f   (best runs; target at most 3)\n", ratio);
    std::printf("ratio b/a median  %8.2f   (of the %d turns, %.2f to %.2f)\n", medianRatio, runs,
                ratios.front(), ratios.back());
    std::printf("peak memory       %8.1f MiB (whole run, target under 16)\n", megabytes(peakKb));
    std::printf("per block         %8.1f ns\n",
                gerber.best.seconds * 1e9 /
                    static_cast<double>(std::max<std::int64_t>(1, gerber.best.count)));
    if (gerber.best.count != plain.best.count) {
        std::fprintf(stderr, "gerber_bench: %lld blocks but %lld \"*\" in the file\n",
                     static_cast<long long>(gerber.best.count),
                     static_cast<long long>(plain.best.count));
        return 1;
    }
    if (gerber.best.tooLarge != 0) {
        std::fprintf(stderr, "gerber_bench: %lld blocks held a number too large\n",
                     static_cast<long long>(gerber.best.tooLarge));
        return 1;
    }
    return 0;
}

int usage() {
    std::cerr << "usage: gerber_bench generate FILE SIZE_MB\n"
                 "       gerber_bench pads FILE COUNT\n"
                 "       gerber_bench measure FILE [RUNS]\n"
                 "       gerber_bench plain FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    const std::string name = argv[2];
    if (command == "generate" && argc == 4) {
        const long long size = std::atoll(argv[3]);
        if (size < 1) return usage();
        return generate(name, size);
    }
    if (command == "pads" && argc == 4) {
        const long long count = std::atoll(argv[3]);
        if (count < 1) return usage();
        return generatePads(name, count);
    }
    if (command == "measure" && argc <= 4) {
        const int runs = argc == 4 ? std::atoi(argv[3]) : 7;
        if (runs < 1) return usage();
        return measure(name, runs);
    }
    if (command == "plain" && argc == 3) {
        try {
            std::printf("%.4f\n", plainPass(name).seconds);
            return 0;
        } catch (const FatalError& error) {
            std::cerr << errorReportLine("gerber_bench", error) << "\n";
            return 1;
        }
    }
    return usage();
}
