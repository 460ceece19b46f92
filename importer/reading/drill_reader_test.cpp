#include "importer/reading/drill_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

namespace {

std::string tenths(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::round(value * 10) / 10 + 0.0);
    return text;
}

// What the reader makes of `file`, a command a line: "T2 315.0", "hole 1000.0,2000.0",
// "slot 0.0,0.0 1000.0,0.0", "end"; the places in tenths of a mil.
std::string readAll(const std::string& file, bool lenient = false, std::string* warnings = nullptr,
                    std::string* format = nullptr) {
    DrillReader reader;
    reader.open(recordFileFrom(file, "t.drl"));
    Diagnostics diagnostics;
    diagnostics.fileName = "t.drl";
    diagnostics.lenient = lenient;
    std::ostringstream out;
    diagnostics.out = &out;
    std::string text;
    DrillCommand command;
    while (reader.next(command, diagnostics)) {
        switch (command.kind) {
            case DrillCommandKind::kToolSelection:
                text += "T" + std::to_string(command.tool) + " " + tenths(command.diameter);
                break;
            case DrillCommandKind::kHole:
                text += "hole " + tenths(command.to.x) + "," + tenths(command.to.y);
                break;
            case DrillCommandKind::kSlot:
                text += "slot " + tenths(command.from.x) + "," + tenths(command.from.y) + " " +
                        tenths(command.to.x) + "," + tenths(command.to.y);
                break;
            case DrillCommandKind::kEnd:
                text += "end";
                break;
        }
        text += " @" + std::to_string(command.place.line) + "\n";
    }
    if (warnings != nullptr) *warnings = out.str();
    if (format != nullptr) *format = reader.unitsText() + " " + reader.formatText();
    return text;
}

struct ReadCase {
    std::string name;
    std::string file;
    std::string commands;
    std::string format;  // units and number format once read
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class DrillReaderTest : public testing::TestWithParam<ReadCase> {};

TEST_P(DrillReaderTest, ReadsTheCommands) {
    const ReadCase& c = GetParam();
    std::string format;
    EXPECT_EQ(readAll(c.file, false, nullptr, &format), c.commands);
    EXPECT_EQ(format, c.format);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrillReaderTest,
    testing::Values(
        // Inches with trailing zeros kept: the digits are read from the right, 2.4.
        ReadCase{"InchTrailingZeros",
                 "M48\nINCH,TZ\nT01C0.032\n%\nT01\nX2500Y-1000\nX001500Y002\nM30\n",
                 "T1 320.0 @5\nhole 2500.0,-1000.0 @6\nhole 1500.0,2.0 @7\nend @8\n",
                 "inch 2.4, trailing zeros kept (TZ)"},
        // Leading zeros kept: read from the left.
        ReadCase{"InchLeadingZeros", "M48\nINCH,LZ\nT1C0.040\n%\nT1\nX0152Y00455\nM30\n",
                 "T1 400.0 @5\nhole 15200.0,4550.0 @6\nend @7\n",
                 "inch 2.4, leading zeros kept (LZ)"},
        // Millimetres, 3.3 unless the unit statement gives the digits.
        ReadCase{"Metric", "M48\nMETRIC,TZ\nT2C0.800\n%\nT2\nX25400Y12700\nM30\n",
                 "T2 315.0 @5\nhole 10000.0,5000.0 @6\nend @7\n",
                 "millimetre 3.3, trailing zeros kept (TZ)"},
        ReadCase{"MetricDigits", "M48\nMETRIC,LZ,0000.00\nT2C1.0\n%\nT2\nX0254Y00127\nM30\n",
                 "T2 393.7 @5\nhole 100000.0,5000.0 @6\nend @7\n",
                 "millimetre 4.2, leading zeros kept (LZ)"},
        // The note Altium writes, and a decimal point, read as it stands.
        ReadCase{"FileFormatNote",
                 "M48\n;FILE_FORMAT=2:3\nINCH,TZ\nT1C0.02\n%\nT01\nX1500Y250\nX1.5Y0.25\nM30\n",
                 "T1 200.0 @6\nhole 15000.0,2500.0 @7\nhole 15000.0,2500.0 @8\nend @9\n",
                 "inch 2.3, trailing zeros kept (TZ)"},
        // Without a header: inches, 2.4, leading zeros left out; a tool in the body is
        // defined and taken up at once, its feed and speed passed over.
        ReadCase{"NoHeader", "%\nT1C0.028F200S100\nX002250Y2300\nT2F00S00C0.034\nX1\nM30\n",
                 "T1 280.0 @2\nhole 2250.0,2300.0 @3\nT2 340.0 @4\nhole 1.0,2300.0 @5\nend @6\n",
                 "inch 2.4, zeros not stated: leading ones taken as left out"},
        // X and Y are modal; G91 adds them to the place before; G90 goes back.
        ReadCase{"ModalAndIncremental",
                 "M48\nINCH,TZ\nT1C0.03\n%\nT1\nX1000Y1000\nY2000\nG91\nX500\nX500Y-100\nG90\n"
                 "X0\nM30\n",
                 "T1 300.0 @5\nhole 1000.0,1000.0 @6\nhole 1000.0,2000.0 @7\n"
                 "hole 1500.0,2000.0 @9\nhole 2000.0,1900.0 @10\nhole 0.0,1900.0 @12\n"
                 "end @13\n",
                 "inch 2.4, trailing zeros kept (TZ)"},
        ReadCase{"IncrementalInTheHeader",
                 "M48\nINCH,TZ\nICI,ON\nT1C0.03\n%\nT1\nX1000\nX1000\nM30\n",
                 "T1 300.0 @6\nhole 1000.0,0.0 @7\nhole 2000.0,0.0 @8\nend @9\n",
                 "inch 2.4, trailing zeros kept (TZ)"},
        // R repeats the last hole, each step from the one before.
        ReadCase{"Repeat", "M48\nINCH,TZ\nT1C0.03\n%\nT1\nX1000Y1000\nR3X1000\nY0\nM30\n",
                 "T1 300.0 @5\nhole 1000.0,1000.0 @6\nhole 2000.0,1000.0 @7\n"
                 "hole 3000.0,1000.0 @7\nhole 4000.0,1000.0 @7\nhole 4000.0,0.0 @8\nend @9\n",
                 "inch 2.4, trailing zeros kept (TZ)"},
        // G85: a slot from the first place to the second.
        ReadCase{"Slot", "M48\nINCH,TZ\nT1C0.05\n%\nT1\nX1000Y1000G85X3000\nX0\nM30\n",
                 "T1 500.0 @5\nslot 1000.0,1000.0 3000.0,1000.0 @6\nhole 0.0,1000.0 @7\nend @8\n",
                 "inch 2.4, trailing zeros kept (TZ)"},
        // A routed path: G00 goes to its start, M15 lowers the tool, the G01 moves cut,
        // M16 lifts it; G05 drills again.
        ReadCase{
            "RoutedSlot",
            "M48\nMETRIC,TZ\nFMAT,2\nT3C0.8\n%\nG90\nT3\nG00X2540Y0\nM15\nG01Y2540\nX0\n"
            "M16\nG00X5080\nG01X7620\nG40\nG05\nX0Y0\nM30\n",
            "T3 315.0 @7\nslot 1000.0,0.0 1000.0,1000.0 @10\nslot 1000.0,1000.0 0.0,1000.0 @11\n"
            "hole 0.0,0.0 @17\nend @18\n",
            "millimetre 3.3, trailing zeros kept (TZ)"},
        // G93 sets the zero; M71 and M72 switch the units in the body. Sizes stated
        // without units take those the tool is taken up in.
        ReadCase{"ZeroSetAndUnits",
                 "M48\nT1C.864\n%\nM71\nG93X10000Y0\nT1\nX0Y0\nM72\nX1000Y1000\nM30\n",
                 "T1 340.2 @6\nhole 3937.0,0.0 @7\nhole 4937.0,1000.0 @9\nend @10\n",
                 "inch 2.4, zeros not stated: leading ones taken as left out"},
        // Comments, the machine's settings and a second header are read over; nothing
        // after M30 is read.
        ReadCase{"CommentsAndSettings",
                 "; a note\nG90\nM72\nM48\n;TYPE=PLATED\nVER,1\nDETECT,ON\nATC,ON\nR,T\nINCH,TZ\n"
                 "T1C0.012 ; the smallest\n%\nM48\n%\nT1\nX1Y1\nT0\nM30\nX2Y2\n",
                 "T1 120.0 @15\nhole 1.0,1.0 @16\nT0 0.0 @17\nend @18\n",
                 "inch 2.4, trailing zeros kept (TZ)"},
        ReadCase{"CarriageReturns", "M48\r\nINCH,TZ\r\nT1C0.03\r%\rT1\r\nX1Y1\r\nM30\r\n",
                 "T1 300.0 @5\nhole 1.0,1.0 @6\nend @7\n", "inch 2.4, trailing zeros kept (TZ)"}));

struct FaultCase {
    std::string name;
    std::string file;
    std::string error;     // without --lenient
    std::string commands;  // with it
    std::string warning;   // its first line
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class DrillFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(DrillFaultTest, NamesTheLine) {
    const FaultCase& c = GetParam();
    try {
        readAll(c.file);
        ADD_FAILURE() << "no error";
    } catch (const ImportError& error) {
        EXPECT_EQ(error.what(), c.error);
    }
    std::string warnings;
    EXPECT_EQ(readAll(c.file, true, &warnings), c.commands);
    EXPECT_EQ(warnings.substr(0, warnings.find('\n')), c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrillFaultTest,
    testing::Values(
        FaultCase{"UnknownHeaderLine", "M48\nINCH,TZ\n/\nT1C0.03\n%\nT1\nX1Y1\n",
                  "kxd: t.drl:3:1: error: a line of the header that kxd does not read "
                  "(--lenient passes over it) in /",
                  "T1 300.0 @6\nhole 1.0,1.0 @7\n",
                  "kxd: t.drl:3:1: warning: a line of the header that kxd does not read: "
                  "passed over in /"},
        FaultCase{"Arc", "M48\nINCH,TZ\nT1C0.03\n%\nT1\nG00X0Y0\nM15\nG02X100Y100A50\nG05\nX1\n",
                  "kxd: t.drl:8:1: error: G02 is not read (arcs of a routed path) "
                  "(--lenient passes over it) in G02X100Y100A50",
                  "T1 300.0 @5\nhole 1.0,0.0 @10\n",
                  "kxd: t.drl:8:1: warning: G02 is not read (arcs of a routed path): passed "
                  "over in G02X100Y100A50"},
        FaultCase{"BadCoordinate", "M48\nINCH\nT1C0.03\n%\nT1\nX1.2.3Y1\nX2\n",
                  "kxd: t.drl:6:1: error: \"1.2.3\" is not a coordinate (--lenient passes "
                  "over it) in X1.2.3Y1",
                  "T1 300.0 @5\nhole 2.0,0.0 @7\n",
                  "kxd: t.drl:6:1: warning: \"1.2.3\" is not a coordinate: passed over in "
                  "X1.2.3Y1"},
        FaultCase{"HugeRepeat", "M48\nINCH\nT1C0.01\n%\nT1\nX1\nR999999X1\nX2\n",
                  "kxd: t.drl:7:1: error: a repeat is R and a count from 1 to 99999 "
                  "(--lenient passes over it) in R999999X1",
                  "T1 100.0 @5\nhole 1.0,0.0 @6\nhole 2.0,0.0 @8\n",
                  "kxd: t.drl:7:1: warning: a repeat is R and a count from 1 to 99999: passed "
                  "over in R999999X1"},
        FaultCase{"UnknownMCode", "M48\nINCH\nT1C0.01\n%\nT1\nM97,TEXT\nX1\n",
                  "kxd: t.drl:6:1: error: M97 is not read (--lenient passes over it) in "
                  "M97,TEXT",
                  "T1 100.0 @5\nhole 1.0,0.0 @7\n",
                  "kxd: t.drl:6:1: warning: M97 is not read: passed over in M97,TEXT"}));

// T0 unloads the tool; a file that gives it a size drills with it, with a warning.
TEST(DrillReader, AToolZeroWithASizeIsATool) {
    std::string warnings;
    EXPECT_EQ(
        readAll("M48\nINCH,TZ\nT0C0.006\nT1C0.01\n%\nT1\nX1\nT0\nX2\nM30\n", false, &warnings),
        "T1 100.0 @6\nhole 1.0,0.0 @7\nT0 60.0 @8\nhole 2.0,0.0 @9\nend @10\n");
    EXPECT_EQ(warnings,
              "kxd: t.drl:3:1: warning: T0 is given a size: read as a tool of its own in "
              "T0C0.006\n");
    EXPECT_EQ(readAll("M48\nINCH,TZ\nT1C0.01\n%\nT1\nX1\nT0\nM30\n"),
              "T1 100.0 @5\nhole 1.0,0.0 @6\nT0 0.0 @7\nend @8\n");
}

// The repeats of a file make 99999 holes at most in all: the repeat beyond is a fault.
TEST(DrillReader, RepeatsAreBoundedInAll) {
    const std::string file = "M48\nINCH\nT1C0.01\n%\nT1\nR99998X1\nR1Y1\nR1Y1\n";
    try {
        readAll(file);
        ADD_FAILURE() << "no error";
    } catch (const ImportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "kxd: t.drl:8:1: error: the repeats would make more than 99999 holes in all "
                  "(--lenient passes over it) in R1Y1");
    }
    std::string warnings;
    const std::string commands = readAll(file, true, &warnings);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), '\n'), 1 + 99999);
    EXPECT_NE(commands.find("hole 99998.0,1.0 @7\n"), std::string::npos);
    EXPECT_EQ(warnings,
              "kxd: t.drl:8:1: warning: the repeats would make more than 99999 holes in all: "
              "passed over in R1Y1\n");
}

TEST(DrillReader, AFileWithoutLineEndsIsReportedAtItsFirstLine) {
    const std::string file = "M48\n" + std::string(kLongestDrillLine + 10, 'X');
    try {
        readAll(file);
        ADD_FAILURE() << "no error";
    } catch (const ImportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "kxd: t.drl:2:1: error: a line longer than 4096 characters: a drill file "
                  "has a command a line");
    }
}

TEST(DrillReader, ReadsAFileLargerThanItsBufferLineByLine) {
    // 20,000 holes cross the reader's 64 kB chunks; the last one is where the steps say.
    std::string file = "M48\nINCH,TZ\nT1C0.01\n%\nT1\n";
    for (int n = 1; n <= 20000; ++n)
        file += "X" + std::to_string(n) + "Y" + std::to_string(2 * n) + "\n";
    file += "M30\n";
    DrillReader reader;
    reader.open(recordFileFrom(file, "t.drl"));
    Diagnostics diagnostics;
    DrillCommand command;
    long holes = 0;
    DrillCommand last;
    while (reader.next(command, diagnostics)) {
        if (command.kind == DrillCommandKind::kHole) {
            ++holes;
            last = command;
        }
    }
    EXPECT_EQ(holes, 20000);
    EXPECT_DOUBLE_EQ(last.to.x, 20000);
    EXPECT_DOUBLE_EQ(last.to.y, 40000);
    EXPECT_EQ(last.place.line, 20005);
}

}  // namespace
