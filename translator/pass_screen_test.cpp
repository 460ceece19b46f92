// What the passes show while they read the layer files: the status box with the file in
// hand, and the "Search Aperture" and "Translating" panels.

#include "translator/pass_screen.h"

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
#include "translator/aperture_search.h"
#include "translator/layer_form.h"
#include "translator/pcb_file.h"

namespace {

class PassScreenTest : public KtxPassFixture {};

TEST_F(PassScreenTest, StatusBoxShowsTheSlotsFileLabelAndDivisor) {
    const char* const box[] = {
        "╔═════════════════════════════════════╗", "║  PCB File      :                    ║",
        "║  Gerber File   :                    ║", "║  Layer         :                    ║",
        "║  Date Format   :                    ║", "╚═════════════════════════════════════╝",
    };
    const char* const labels[] = {"Top",   "Mid 1",   "Mid 2",    "Mid 3",
                                  "Mid 4", "Botttem", "Top over", "Bot over"};
    context.coordinateDivisor = 2.5f;
    for (int slot = 1; slot <= 8; ++slot) {
        SCOPED_TRACE(slot);
        context.layers[slot].fileName = "layer" + std::to_string(slot) + ".gbr";
        drawStatusBox(context);
        for (int row = 2; row <= 7; ++row) {
            EXPECT_EQ(textAt(screen(), row, 40, 39), box[row - 2]) << row;
            expectColours(screen(), row, 40, 39, 1, 7);
        }
        EXPECT_EQ(cellAt(screen(), 3, 79), (Cell{0xB3, 1, 7}));  // no shadow: the title box's edge
        EXPECT_EQ(cellAt(screen(), 8, 41), kTitleBoxInside);

        showLayerStatus(context, slot);
        const std::string label = labels[slot - 1];
        EXPECT_EQ(bytesAt(screen(), 4, 59, 11), context.layers[slot].fileName + " ");
        EXPECT_EQ(bytesAt(screen(), 5, 59, static_cast<int>(label.size()) + 1), label + " ");
        EXPECT_EQ(bytesAt(screen(), 6, 59, 6), " 2.5  ");
        for (int row = 4; row <= 6; ++row)
            expectColours(screen(), row, 59, 20, 1, 7);
    }
    // A name typed on a UTF-8 terminal shows the glyphs its echo showed.
    context.layers[2].fileName = "t\xC3\xA9st\xE2\x98\xBA.gbr";
    showLayerStatus(context, 2);
    EXPECT_EQ(bytesAt(screen(), 4, 59, 9), "t\x82st\x01.gbr");
}

void expectPassPanel(const Screen& screen, const std::string& titleRow, int bottom) {
    EXPECT_EQ(textAt(screen, 2, 3, 29), "┌───────────────────────────┐");
    EXPECT_EQ(textAt(screen, 3, 3, 29), titleRow);
    EXPECT_EQ(textAt(screen, 4, 3, 29), "├───────────────────────────┤");
    EXPECT_EQ(textAt(screen, 5, 3, 29), "│                           │");
    EXPECT_EQ(textAt(screen, bottom, 3, 29), "└───────────────────────────┘");
    for (const int row : {2, 4, 5, bottom})
        expectColours(screen, row, 3, 29, 1, 3);
    for (int row = 3; row < bottom; ++row) {
        if (row == 4) continue;
        EXPECT_EQ(cellAt(screen, row, 3), (Cell{0xB3, 1, 3})) << row;
        EXPECT_EQ(cellAt(screen, row, 31), (Cell{0xB3, 1, 3})) << row;
    }
    EXPECT_EQ(cellAt(screen, 2, 32), kTitleBoxInside);
    for (int row = 3; row <= bottom + 1; ++row)
        EXPECT_EQ(cellAt(screen, row, 32), kShadow) << row;
    EXPECT_EQ(cellAt(screen, bottom + 1, 3), kTitleBoxInside);
    for (int column = 4; column <= 32; ++column) {
        EXPECT_EQ(cellAt(screen, bottom + 1, column), kShadow) << column;
    }
    EXPECT_EQ(cellAt(screen, bottom + 1, 33), kTitleBoxInside);
}

// Text in black on cyan at (row, column).

TEST_F(PassScreenTest, SearchPanelShowsProgressAndTheCodeInHand) {
    // 127 bytes in one record, ended by M02 while readerRecord is 2:
    // floor(1 x 102400 / 128) = 800.
    folder.write("top.gbr", padded("G54D10*X1Y1D01*D11*X2Y2*M02*D12*", 127));
    context.layers[2].fileName = "top.gbr";

    searchApertures(context);

    EXPECT_EQ(bytesAt(screen(), 3, 59, 10), "board.pcb ");
    EXPECT_EQ(bytesAt(screen(), 4, 59, 8), "top.gbr ");
    EXPECT_EQ(bytesAt(screen(), 5, 59, 6), "Mid 1 ");
    EXPECT_EQ(bytesAt(screen(), 6, 59, 5), " 10  ");
    expectColours(screen(), 3, 59, 20, 1, 7);
    expectColours(screen(), 6, 59, 20, 1, 7);

    expectPassPanel(screen(), "│      Search Aperture      │", 8);
    EXPECT_EQ(bytesAt(screen(), 3, 10, 15), "Search Aperture");
    expectColours(screen(), 3, 10, 15, 15, 3);
    expectColours(screen(), 3, 4, 6, 1, 3);
    expectColours(screen(), 3, 25, 7, 1, 3);
    expectBlackOnCyan(screen(), 6, 8, "Progress");
    expectBlackOnCyan(screen(), 7, 8, "Drift    :");
    expectBlackOnCyan(screen(), 6, 18, " 800 %");
    expectBlackOnCyan(screen(), 7, 19, "D011");
    EXPECT_EQ(cellAt(screen(), 7, 23), (Cell{' ', 1, 3}));
}

TEST_F(PassScreenTest, TranslatingPanelShowsCountsCodeAndPoint) {
    // The last blocks lie in the second record of a 2047-byte file, so the last
    // progress shown is floor(2 x 102400 / 2048) = 100.
    std::string blocks =
        "G54D10*"
        "X100Y200D02*"   // to (10, 20)
        "X-300Y200D01*"  // track 1, to (-30, 20)
        "D11*"           //
        "Y-12345D01*"    // track 2, to (-30, -1234): -1234.5 rounds up
        "X500Y600D03*"   // to (50, 60) with the pen up, then flash 1
        "G04D12*";       // a comment selects no aperture
    while (blocks.size() < 1100)
        blocks += "G01*";
    blocks +=
        "X-7*"   // to (-1, 60) with the pen up
        "D03*";  // flash 2
    folder.write("bottom.gbr", padded(blocks, 2047));
    context.layers[kPadSlot].fileName = "bottom.gbr";

    translateLayers(context);

    EXPECT_EQ(bytesAt(screen(), 3, 59, 10), "board.pcb ");
    EXPECT_EQ(bytesAt(screen(), 4, 59, 11), "bottom.gbr ");
    EXPECT_EQ(bytesAt(screen(), 5, 59, 8), "Botttem ");
    EXPECT_EQ(bytesAt(screen(), 6, 59, 5), " 10  ");
    expectColours(screen(), 3, 59, 20, 1, 7);

    expectPassPanel(screen(), "│        Translating        │", 13);
    EXPECT_EQ(bytesAt(screen(), 3, 12, 11), "Translating");
    expectColours(screen(), 3, 12, 11, 15, 3);
    expectColours(screen(), 3, 4, 8, 1, 3);
    expectColours(screen(), 3, 23, 8, 1, 3);
    const char* const labels[] = {"Progress",   "Arcs     :", "Flash    :", "Tracks   :",
                                  "Drift    :", "X        :", "Y        :"};
    for (int row = 6; row <= 12; ++row)
        expectBlackOnCyan(screen(), row, 8, labels[row - 6]);

    expectBlackOnCyan(screen(), 6, 18, " 100 %");
    expectBlackOnCyan(screen(), 8, 18, " 2 ");
    expectBlackOnCyan(screen(), 9, 18, " 2 ");
    expectBlackOnCyan(screen(), 10, 19, "D011");
    // Six columns are blanked before each point is shown: no trace of -1234 is left.
    expectBlackOnCyan(screen(), 11, 18, "-1    ");
    expectBlackOnCyan(screen(), 12, 18, " 60   ");
    // Nothing is shown beside "Arcs".
    EXPECT_EQ(bytesAt(screen(), 7, 18, 13), std::string(13, ' '));
    expectColours(screen(), 7, 18, 13, 1, 3);
}

// The lines of a PCB file, each ended by CR LF.

}  // namespace
