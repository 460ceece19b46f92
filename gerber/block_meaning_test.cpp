#include "gerber/block_meaning.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gerber/word_parser.h"
#include "platform/error_report.h"

namespace {

ParsedBlock parsed(std::string text) {
    ParsedBlock block;
    EXPECT_TRUE(parseBlock(BlockText{text.data(), text.size()}, block)) << text;
    return block;
}

struct MeaningCase {
    const char* name;
    const char* text;
    bool openBefore;  // the shutter before the block; the head stands at (100, 200)
    ShutterWord word;
    bool openForMove;
    bool selects;
    bool moves;
    BlockPoint end;  // with divisor 10, when it moves
    bool centre;
    bool flashes;
};

void PrintTo(const MeaningCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockMeaningTest : public testing::TestWithParam<MeaningCase> {};

TEST_P(BlockMeaningTest, ShutterApertureMoveAndFlash) {
    const MeaningCase& c = GetParam();
    const ParsedBlock block = parsed(c.text);
    ModalState state{100, 200, c.openBefore};
    EXPECT_EQ(takeShutterWord(state, block), c.word);
    EXPECT_EQ(state.shutterOpen, c.openForMove);
    EXPECT_EQ(selectsAperture(block), c.selects);
    EXPECT_EQ(movesHead(block), c.moves);
    if (c.moves) {
        const BlockPoint end = moveEnd(state, block, 10, "top.gbr");
        EXPECT_EQ(end.x, c.end.x);
        EXPECT_EQ(end.y, c.end.y);
    }
    EXPECT_EQ(hasCentreOffset(block), c.centre);
    EXPECT_EQ(flashes(block), c.flashes);
    // Only the shutter is the block's to set before its move: the point is the pass's.
    EXPECT_EQ(state.x, 100);
    EXPECT_EQ(state.y, 200);
}

using W = ShutterWord;
INSTANTIATE_TEST_SUITE_P(
    Table, BlockMeaningTest,
    testing::Values(
        MeaningCase{"DrawOpens", "X1000Y2000D01*", false, W::kOpen, true, false, true, {100, 200},
                    false, false},
        MeaningCase{"MoveCloses", "X-12345D02*", true, W::kClose, false, false, true, {-1234, 200},
                    false, false},
        MeaningCase{"ModalYAlone", "Y12345*", true, W::kNone, true, false, true, {100, 1235},
                    false, false},
        // The head goes to a flash with the shutter closed, whatever was being drawn.
        MeaningCase{"FlashAfterADraw", "X50Y60D03*", true, W::kFlash, false, false, true, {5, 6},
                    false, true},
        MeaningCase{"FlashWithoutAMove", "D03*", true, W::kFlash, false, false, false, {}, false,
                    true},
        MeaningCase{"ArcWithZeroOffset", "G02X100Y100I0*", true, W::kNone, true, false, true,
                    {10, 10}, true, false},
        MeaningCase{"CentreAloneMovesNothing", "I10J10D01*", false, W::kOpen, true, false, false,
                    {}, true, false},
        MeaningCase{"ApertureSelection", "G54D10*", true, W::kNone, true, true, false, {}, false,
                    false},
        MeaningCase{"OtherDcodesLeaveTheShutter", "D04X10*", true, W::kNone, true, false, true,
                    {1, 200}, false, false},
        MeaningCase{"AbsentDcode", "X10*", false, W::kNone, false, false, true, {1, 200}, false,
                    false},
        // A comment's words do nothing, but its D03 closes the shutter and flashes.
        MeaningCase{"CommentDraws", "G04 X1000 D01*", false, W::kNone, false, false, false, {},
                    false, false},
        MeaningCase{"CommentMoves", "G04 X1000 D02*", true, W::kNone, true, false, false, {},
                    false, false},
        MeaningCase{"CommentSelects", "G04 D10*", false, W::kNone, false, false, false, {}, false,
                    false},
        MeaningCase{"CommentFlashes", "G04 FLASH HERE D03*", true, W::kFlash, false, false, false,
                    {}, false, true},
        // "G04 TOP LAYER": the Y of LAYER reads as a Y word of 0, and moves nothing.
        MeaningCase{"CommentWithALetterOfAWord", "G04 TOP LAYER*", false, W::kNone, false, false,
                    false, {}, false, false}),
    [](const testing::TestParamInfo<MeaningCase>& info) { return std::string(info.param.name); });

// A pass that follows the head as the three passes do, writing down what the film gets.
std::vector<std::string> follow(const std::string& file) {
    std::vector<std::string> film;
    ModalState state;
    std::size_t from = 0;
    while (from < file.size()) {
        const std::size_t star = file.find('*', from);
        const ParsedBlock block = parsed(file.substr(from, star + 1 - from));
        from = star + 1;
        takeShutterWord(state, block);
        if (movesHead(block)) {
            const BlockPoint end = moveEnd(state, block, 1, "top.gbr");
            if (state.shutterOpen) {
                film.push_back("track " + std::to_string(static_cast<int>(state.x)) + "," +
                               std::to_string(static_cast<int>(state.y)) + " to " +
                               std::to_string(static_cast<int>(end.x)) + "," +
                               std::to_string(static_cast<int>(end.y)));
            }
            state.x = end.x;
            state.y = end.y;
        }
        if (flashes(block)) {
            film.push_back("flash " + std::to_string(static_cast<int>(state.x)) + "," +
                           std::to_string(static_cast<int>(state.y)));
        }
    }
    return film;
}

TEST(BlockMeaningTest, AFileAsThePassesFollowIt) {
    // From (0, 0); coordinates are modal; a draw that ends in a flash leaves no track to
    // the pad, and the moves after a flash wait for a D01; a comment does not move.
    EXPECT_EQ(follow("X100D01*Y50*X200Y60D03*X300*D01*X400*G04 X9 Y9 D03*X500*D02*X0Y0*"),
              (std::vector<std::string>{"track 0,0 to 100,0", "track 100,0 to 100,50",
                                        "flash 200,60", "track 300,60 to 400,60",
                                        "flash 400,60"}));
}

TEST(BlockMeaningTest, ConversionFaultsNameTheFile) {
    const ParsedBlock block = parsed("X1000*");
    try {
        moveEnd(ModalState{}, block, 0, "top.gbr");
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kDivisionByZero);
        EXPECT_EQ(error.subject, "top.gbr");
    }
    // A block that writes neither coordinate converts nothing, so a divisor of 0 is no
    // fault until a coordinate comes.
    const BlockPoint stays = moveEnd(ModalState{7, 8, false}, parsed("D01*"), 0, "top.gbr");
    EXPECT_EQ(stays.x, 7);
    EXPECT_EQ(stays.y, 8);
}

}  // namespace
