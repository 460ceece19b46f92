// The aperture search: the codes it collects for the shape table, in the order met.

#include "translator/aperture_search.h"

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

class ApertureSearchTest : public KtxPassFixture {};

TEST_F(ApertureSearchTest, SearchListsEachApertureOnceInOrderOfFirstUse) {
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
    // A file opens as Gerber does, or ktx refuses it before the search (file_start.h).
    std::string text = "G04 random layer*";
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
TEST_F(ApertureSearchTest, SearchFindsWhatParsingEveryBlockFinds) {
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

TEST_F(ApertureSearchTest, SearchWithAllSlotsEmptyShowsOnlyTheStatusBox) {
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

}  // namespace
