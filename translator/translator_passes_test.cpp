// What the two passes show while they read the layer files: the status box with the
// file in hand, the "Search Aperture" and "Translating" panels, and the codes the
// search collects for the shape table.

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
#include "screens/title_box.h"
#include "tests/support/key_pipe.h"
#include "tests/support/screen_checks.h"
#include "tests/support/temp_folder.h"
#include "translator/aperture_search.h"
#include "translator/layer_form.h"
#include "translator/pcb_file.h"

namespace {

const Cell kTitleBoxInside{' ', 1, 7};

// `blocks` followed by blanks up to `length` bytes: the blanks after the last "*"
// are never handed out as a block, so only the file's length changes.
std::string padded(const std::string& blocks, std::size_t length) {
    return blocks + std::string(length - blocks.size(), ' ');
}

// The passes run in the board's folder, on a screen that starts as the title box.
class PassScreenTest : public testing::Test {
  protected:
    PassScreenTest() : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder.path);
        startTestConsole(console, keys);
        drawTitleBox(console.screen, kKtxBanner);
        context.outputFileName = "board.pcb";
        context.coordinateDivisor = 10;
    }
    ~PassScreenTest() override { std::filesystem::current_path(before); }

    const Screen& screen() const { return console.screen; }

    TempFolder folder;
    std::filesystem::path before;
    KeyPipe keys{""};  // the passes read no key
    Console console;
    KtxContext context{console};
};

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

TEST_F(PassScreenTest, SearchListsEachApertureOnceInOrderOfFirstUse) {
    // D12 comes after the M02 of the first file, so it is first met in the last one; a
    // G04 block counts in the search, and its letter M ends the file there.
    folder.write("top.gbr", "G54D10*X1Y1D01*D11*D10*M02*D12*");
    folder.write("mid.gbr", "D05*D7*D03*D11*G04 D13 in a comment*D14*G04 Marker*D15*");
    folder.write("over.gbr", "D12*D99*D02*");
    context.layers[1].fileName = "top.gbr";
    context.layers[3].fileName = "mid.gbr";
    context.layers[5].fileName = "missing.gbr";  // reads as an empty layer
    context.layers[8].fileName = "over.gbr";
    // Left from before: the search starts its list afresh.
    context.foundDcodes[1] = 50;
    context.foundDcodes[2] = 60;
    context.foundCount = 2;

    searchApertures(context);

    ASSERT_EQ(context.foundCount, 6);
    const std::vector<float> found(context.foundDcodes.begin() + 1,
                                   context.foundDcodes.begin() + 1 + context.foundCount);
    EXPECT_EQ(found, (std::vector<float>{10, 11, 13, 14, 12, 99}));
    EXPECT_EQ(context.foundDcodes[7], 0);
    EXPECT_EQ(context.currentDcode, 99);  // the last aperture met; D02 is none
}

// What the search finds in one layer when it parses every block in turn.
struct SearchModel {
    std::vector<float> found;
    float current = -1;
    bool tooLarge = false;
};

SearchModel searchEveryBlock(const std::string& layer) {
    SearchModel model;
    RecordFile file = recordFileFrom(layer, "layer.gbr");
    GerberReader reader;
    restartReader(reader, file);
    for (;;) {
        const BlockText text = nextBlock(reader);
        float d = 0, m = 0;
        if (!parseCodes(text, d, m)) {
            model.tooLarge = true;
            break;
        }
        if (d >= 10 && d <= kHighestDcode) {
            model.current = d;
            if (std::find(model.found.begin(), model.found.end(), d) == model.found.end())
                model.found.push_back(d);
        }
        if (m == 0 || m == 1 || m == 2 || isEndMark(text)) break;
    }
    return model;
}

// A layer of the blocks that matter to the search between runs of ordinary ones: codes
// in and out of 10..249, D-codes of one digit and of other forms, M codes, exponents,
// lower case, comments, and blocks that run over records.
std::string randomLayer(std::mt19937& random) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    std::string text;
    char word[64];
    const int blocks = 20 + pick(400);
    for (int n = 0; n < blocks; ++n) {
        switch (pick(40)) {
            case 0:
                std::snprintf(word, sizeof word, "G54D%d*", pick(300));
                break;
            case 1:
                std::snprintf(word, sizeof word, "D%02d*", pick(30));
                break;
            case 2:
                std::snprintf(word, sizeof word, "M%02d*", pick(40) == 0 ? pick(3) : 30);
                break;
            case 3:
                std::snprintf(word, sizeof word, "X1%c%d*", "EedD"[pick(4)], pick(50));
                break;
            case 4:
                std::snprintf(word, sizeof word, "G04 D%d M x*", pick(300));
                break;
            case 5:
                std::snprintf(word, sizeof word, "X%dD0%dD%d*", pick(99), pick(5), pick(40));
                break;
            case 6:
                std::snprintf(word, sizeof word, "D0%d%c*", pick(5), "0 *m"[pick(4)]);
                break;
            case 7:
                text += std::string(static_cast<std::size_t>(pick(1500)), '7');
                continue;
            default:
                std::snprintf(word, sizeof word, "\r\nX%06dY%06dD0%d*", pick(999999), pick(999999),
                              1 + pick(3));
        }
        text += word;
    }
    return text;
}

// Passing over the blocks that cannot matter finds what parsing every block finds: the
// same codes in the same order, the same code last, the same end and the same error.
TEST_F(PassScreenTest, SearchFindsWhatParsingEveryBlockFinds) {
    std::mt19937 random(11);
    int errors = 0, stops = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string layer = randomLayer(random);
        folder.write("layer.gbr", layer);
        const SearchModel model = searchEveryBlock(layer);
        context.layers = {};
        context.layers[1].fileName = "layer.gbr";
        context.currentDcode = -1;
        bool tooLarge = false;
        try {
            searchApertures(context);
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, ErrorCode::kNumberTooLarge);
            tooLarge = true;
        }
        ASSERT_EQ(tooLarge, model.tooLarge) << layer;
        errors += tooLarge ? 1 : 0;
        stops += layer.find("M0") != std::string::npos ? 1 : 0;
        if (tooLarge) continue;
        const std::vector<float> found(context.foundDcodes.begin() + 1,
                                       context.foundDcodes.begin() + 1 + context.foundCount);
        ASSERT_EQ(found, model.found) << layer;
        ASSERT_EQ(context.currentDcode, model.current) << layer;
    }
    // The layers were made to reach both ends: some hold a number too large, some stop.
    EXPECT_GT(errors, 10);
    EXPECT_GT(stops, 10);
}

TEST_F(PassScreenTest, SearchWithAllSlotsEmptyShowsOnlyTheStatusBox) {
    const Screen titleOnly = screen();
    context.foundCount = 4;
    searchApertures(context);
    EXPECT_EQ(context.foundCount, 0);
    EXPECT_EQ(bytesAt(screen(), 3, 59, 10), "board.pcb ");
    expectColours(screen(), 3, 59, 9, 1, 7);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (row >= 2 && row <= 7 && column >= 40 && column <= 78) continue;
            EXPECT_EQ(cellAt(screen(), row, column), cellAt(titleOnly, row, column))
                << row << "," << column;
        }
    }
}

// The frame of a pass panel at column 3: every row from 2 to `bottom`, in blue on
// cyan, and its shadow.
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
void expectBlackOnCyan(const Screen& screen, int row, int column, const std::string& text) {
    const int length = static_cast<int>(text.size());
    EXPECT_EQ(bytesAt(screen, row, column, length), text) << row << "," << column;
    expectColours(screen, row, column, length, 0, 3);
}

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
std::string pcbLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST_F(PassScreenTest, ANegativeNumberIsPartedFromTheNumberBeforeIt) {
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

TEST_F(PassScreenTest, AFlashBlockMovesWithThePenUpAfterADraw) {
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
