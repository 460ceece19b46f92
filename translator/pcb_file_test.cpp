// The translation pass: the records of the PCB file.

#include "translator/pcb_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gerber/gerber_reader.h"
#include "gerber/word_parser.h"
#include "platform/error_report.h"
#include "tests/support/ktx_pass_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

class PcbFileTest : public KtxPassFixture {};

std::string pcbLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST_F(PcbFileTest, ANegativeNumberIsPartedFromTheNumberBeforeIt) {
    // Every place of a record meets a negative number, whole (seven digits too) and with
    // a fraction; the first number of a line has no number before it, and a line
    // without a negative number is as it always was.
    context.coordinateDivisor = 1;
    context.dcodeShapes[10] = {12, 12, 1};
    context.dcodeShapes[11] = {-0.25f, -3, -2};
    folder.write("bottom.gbr",
                 "G54D10*X-100Y-200D02*X300Y-400D01*X-500Y600*X700Y800*X100Y100*D02*"
                 "X-5Y-6D03*G54D11*X7Y-8D03*X9Y9D01*X-123E4Y-123E4*Y5*");
    context.layers[kPadSlot].fileName = "bottom.gbr";

    translateLayers(context);

    EXPECT_EQ(folder.read("board.pcb"), pcbLines({
                                            "PCB FILE 4",
                                            "FT",
                                            "-100 -200 300 -400 12 6 1",
                                            "FT",
                                            " 300 -400 -500 600 12 6 1",
                                            "FT",
                                            "-500 600 700 800 12 6 1",
                                            "FT",
                                            " 700 800 100 100 12 6 1",
                                            "FP",
                                            "-5 -6 12 12 1 30 1 13",
                                            "0",
                                            "FP",
                                            " 7 -8 -.25 -3 -2 30 1 13",
                                            "0",
                                            "FT",
                                            " 7 -8 9 9 -.25 6 1",
                                            "FT",
                                            " 9 9 -1230000 -1230000 -.25 6 1",
                                            "FT",
                                            "-1230000 -1230000 -1230000 5 -.25 6 1",
                                        }));
}

TEST_F(PcbFileTest, AFlashBlockMovesWithThePenUpAfterADraw) {
    // The pen is down when the flash block comes; its move to the flash point draws
    // nothing, on the pad layer and off it, and the flash lifts the pen for the move
    // after it.
    context.coordinateDivisor = 1;
    context.dcodeShapes[10] = {12, 20, 1};
    const std::string layer = "G54D10*X100Y100D01*X200Y100D03*X300Y100*X400Y100D01*";
    folder.write("bottom.gbr", layer);
    folder.write("top.gbr", layer);
    context.layers[1].fileName = "top.gbr";
    context.layers[kPadSlot].fileName = "bottom.gbr";

    translateLayers(context);

    EXPECT_EQ(folder.read("board.pcb"), pcbLines({
                                            "PCB FILE 4",
                                            "FT",
                                            " 0 0 100 100 12 1 1",
                                            "FT",
                                            " 300 100 400 100 12 1 1",
                                            "FT",
                                            " 0 0 100 100 12 6 1",
                                            "FP",
                                            " 200 100 12 20 1 30 1 13",
                                            "0",
                                            "FT",
                                            " 300 100 400 100 12 6 1",
                                        }));
    expectBlackOnCyan(screen(), 8, 18, " 1 ");
    expectBlackOnCyan(screen(), 9, 18, " 2 ");
}

}  // namespace
