/*
 * Checks the layer rules through the public functions of board_layers.h, mostly with tables of an
 * input, the expected layer word and the expected reason. The reason is compared as well as the
 * layer, so a right answer found by the wrong rule still fails. Names, header attributes and drill
 * files each have a table; the last two tests cover the order of the layers and which of them are
 * mirrored.
 */
#include "importer/board_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/board_job.h"

namespace {

// The function is a std::string because some rows expect a numbered word such as "inner copper
// 12", which no constant holds. In the name test an empty function goes with an empty reason; in
// the attribute test the reason stays filled.
struct Case {
    const char* given;
    std::string function;  // empty: names no layer
    const char* reason;
};

TEST(BoardLayersTest, TheNameOfAFileSaysItsLayerByTheConventionsOfTheCadPrograms) {
    // The spelling in the reason column matters. "demo-f_cu.GBR" expects "-F_Cu" from the table,
    // but "board.gbl" expects ".gbl" as the file has it. Among the names without a layer,
    // "top-layer.gbr" shows that "top" counts only as an extension, and ".gtl" that a name opening
    // with its only dot has no extension.
    const std::vector<Case> cases = {
        {"demo-F_Cu.gbr", std::string(kTopCopper), "name: -F_Cu"},
        {"boards/demo-B_Cu.gbr", std::string(kBottomCopper), "name: -B_Cu"},
        {"demo-In1_Cu.gbr", "inner copper 1", "name: -In1_Cu"},
        {"demo-In12_Cu.gbr", "inner copper 12", "name: -In12_Cu"},
        {"demo-F_SilkS.gbr", std::string(kTopOverlay), "name: -F_SilkS"},
        {"demo-B_Silkscreen.gbr", std::string(kBottomOverlay), "name: -B_Silkscreen"},
        {"demo-F_Mask.gbr", std::string(kTopMask), "name: -F_Mask"},
        {"demo-B_Paste.gbr", std::string(kBottomPaste), "name: -B_Paste"},
        {"demo-Edge_Cuts.gbr", std::string(kOutline), "name: -Edge_Cuts"},
        {"demo-f_cu.GBR", std::string(kTopCopper), "name: -F_Cu"},
        {"demo-F_Cu", std::string(kTopCopper), "name: -F_Cu"},
        {"board.GTL", std::string(kTopCopper), "name: .GTL"},
        {"board.gbl", std::string(kBottomCopper), "name: .gbl"},
        {"board.GTO", std::string(kTopOverlay), "name: .GTO"},
        {"board.GBO", std::string(kBottomOverlay), "name: .GBO"},
        {"board.GTS", std::string(kTopMask), "name: .GTS"},
        {"board.GBS", std::string(kBottomMask), "name: .GBS"},
        {"board.GTP", std::string(kTopPaste), "name: .GTP"},
        {"board.GBP", std::string(kBottomPaste), "name: .GBP"},
        {"board.GKO", std::string(kOutline), "name: .GKO"},
        {"board.GM1", std::string(kOutline), "name: .GM1"},
        {"board.G1", "inner copper 1", "name: .G1"},
        {"board.G3", "inner copper 3", "name: .G3"},
        {"board.cmp", std::string(kTopCopper), "name: .cmp"},
        {"board.sol", std::string(kBottomCopper), "name: .sol"},
        {"board.plc", std::string(kTopOverlay), "name: .plc"},
        {"board.pls", std::string(kBottomOverlay), "name: .pls"},
        {"board.stc", std::string(kTopMask), "name: .stc"},
        {"board.sts", std::string(kBottomMask), "name: .sts"},
        {"board.top.gbr", std::string(kTopCopper), "name: .top"},
        {"board.bottom.gbr", std::string(kBottomCopper), "name: .bottom"},
        {"board.topsilk.gbr", std::string(kTopOverlay), "name: .topsilk"},
        {"board.bottomsilk.gbr", std::string(kBottomOverlay), "name: .bottomsilk"},
        {"board.outline.gbr", std::string(kOutline), "name: .outline"},
        {"board.top", std::string(kTopCopper), "name: .top"},
        // Names that say nothing of the layer.
        {"board.gbr", "", ""},
        {"top-layer.gbr", "", ""},
        {"board.G", "", ""},
        {"board.GBR.gbr", "", ""},
        {".gtl", "", ""},
        {"demo-In_Cu.gbr", "", ""},
        {"notes.txt", "", ""},
    };
    for (const Case& c : cases) {
        // EXPECT lets the loop go on after a mismatch, and the streamed input tells which row
        // failed.
        const FoundLayer found = layerOfName(c.given);
        EXPECT_EQ(found.function, c.function) << c.given;
        EXPECT_EQ(found.reason, c.reason) << c.given;
    }
}

TEST(BoardLayersTest, TheFileFunctionAttributeSaysItsLayer) {
    // The rows without a layer mark the limits: "Copper,Top" lacks the third field that copper
    // needs, "Copper,L1,Inr" calls the outermost layer an inner one, and "Legend" has no side.
    // Each still expects its reason, since that is written before the value is judged.
    const std::vector<Case> cases = {
        {"Copper,L1,Top", std::string(kTopCopper), "TF.FileFunction Copper,L1,Top"},
        {"Copper,L4,Bot", std::string(kBottomCopper), "TF.FileFunction Copper,L4,Bot"},
        {"Copper,L2,Inr", "inner copper 1", "TF.FileFunction Copper,L2,Inr"},
        {"Copper,L3,Inr,Plane", "inner copper 2", "TF.FileFunction Copper,L3,Inr,Plane"},
        {"Legend,Top", std::string(kTopOverlay), "TF.FileFunction Legend,Top"},
        {"Legend,Bot", std::string(kBottomOverlay), "TF.FileFunction Legend,Bot"},
        {"Soldermask,Bot", std::string(kBottomMask), "TF.FileFunction Soldermask,Bot"},
        {"Paste,Top", std::string(kTopPaste), "TF.FileFunction Paste,Top"},
        {"Profile,NP", std::string(kOutline), "TF.FileFunction Profile,NP"},
        {"Plated,1,2,PTH", std::string(kDrill), "TF.FileFunction Plated,1,2,PTH"},
        {"NonPlated,1,2,NPTH", std::string(kDrillNonPlated),
         "TF.FileFunction NonPlated,1,2,NPTH"},
        {"Copper,L1,Inr", "", "TF.FileFunction Copper,L1,Inr"},
        {"Copper,Top", "", "TF.FileFunction Copper,Top"},
        {"Legend", "", "TF.FileFunction Legend"},
        {"Drillmap", "", "TF.FileFunction Drillmap"},
        {"Other,Comment", "", "TF.FileFunction Other,Comment"},
    };
    for (const Case& c : cases) {
        const FoundLayer found = layerOfFileFunction(c.given);
        EXPECT_EQ(found.function, c.function) << c.given;
        EXPECT_EQ(found.reason, c.reason) << c.given;
    }
}

TEST(BoardLayersTest, ADrillFileIsPlatedUnlessItsHeaderOrNameSaysOtherwise) {
    // Has two inputs, so it cannot use Case; the layer can be a view because every row expects one
    // of the constants.
    struct DrillCase {
        const char* function;
        const char* name;
        std::string_view layer;
        const char* reason;
    };
    // In the first two rows header and name contradict each other, and the header must win. The
    // "Drillmap" row has a header that names no drill layer, so the name decides. The last row has
    // neither and falls back to plated, with a reason that says so.
    const std::vector<DrillCase> cases = {
        {"NonPlated,1,2,NPTH", "demo-PTH.drl", kDrillNonPlated, "TF.FileFunction NonPlated,1,2,NPTH"},
        {"Plated,1,2,PTH", "demo-NPTH.drl", kDrill, "TF.FileFunction Plated,1,2,PTH"},
        {"", "demo-NPTH.drl", kDrillNonPlated, "name: -NPTH"},
        {"", "demo-PTH.drl", kDrill, "name: -PTH"},
        {"", "board.unplated-drill.cnc", kDrillNonPlated, "name: unplated-drill"},
        {"Drillmap", "demo-NPTH.drl", kDrillNonPlated, "name: -NPTH"},
        {"", "demo.drl", kDrill, "plated, as neither its header nor its name says otherwise"},
    };
    for (const DrillCase& c : cases) {
        const FoundLayer found = drillLayer(c.function, c.name);
        EXPECT_EQ(found.function, c.layer) << c.name;
        EXPECT_EQ(found.reason, c.reason) << c.name;
    }
}

TEST(BoardLayersTest, TheBoardsOrderRunsFromTopToBottomThenTheOutlineAndTheDrill) {
    // Only one inner layer is listed, because all of them share a place and a second would break
    // the strict comparison of neighbours below. Comparing neighbours is enough: if each is less
    // than the next, the whole list is in order.
    const std::vector<std::string> inOrder = {
        std::string(kTopCopper), "inner copper 1", std::string(kBottomCopper),
        std::string(kTopOverlay), std::string(kBottomOverlay), std::string(kTopMask),
        std::string(kBottomMask), std::string(kTopPaste), std::string(kBottomPaste),
        std::string(kOutline), std::string(kDrill), std::string(kDrillNonPlated),
        std::string(kLayerUnknown)};
    for (std::size_t n = 1; n < inOrder.size(); ++n)
        EXPECT_LT(boardOrder(inOrder[n - 1]), boardOrder(inOrder[n])) << inOrder[n];
    // Inner layers tie in the board order whatever their number.
    EXPECT_EQ(boardOrder("inner copper 1"), boardOrder("inner copper 7"));
    EXPECT_EQ(innerLayerNumber("inner copper 7"), 7);
    // The word without a number is no inner layer, and neither is another layer's word; both give
    // 0.
    EXPECT_EQ(innerLayerNumber("inner copper"), 0);
    EXPECT_EQ(innerLayerNumber(kTopCopper), 0);
}

TEST(BoardLayersTest, TheUndersideIsMirroredAndTheDrillIsNot) {
    // Together the two lists hold every layer constant that the order test uses, so a new layer
    // word belongs in one of them.
    for (const std::string_view function : {kBottomCopper, kBottomOverlay, kBottomMask, kBottomPaste})
        EXPECT_TRUE(mirroredLayer(function)) << function;
    for (const std::string_view function :
         {kTopCopper, kTopOverlay, kTopMask, kTopPaste, kOutline, kDrill, kDrillNonPlated,
          kLayerUnknown})
        EXPECT_FALSE(mirroredLayer(function)) << function;
    // Inner copper has a numbered word and no constant of its own in the lists above, so it is
    // checked apart; it counts as not mirrored.
    EXPECT_FALSE(mirroredLayer("inner copper 2"));
}

}  // namespace
