#include "translator/layer_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/error_report.h"
#include "screens/title_box.h"
#include "tests/support/key_pipe.h"
#include "tests/support/screen_checks.h"

namespace {

// The keys of the whole form: the PCB name, the eight layer names, the divisor.
std::string formKeys(const std::string& output, const std::vector<std::string>& slots,
                     const std::string& divisor) {
    std::string keys = output + "\r";
    for (const std::string& name : slots)
        keys += name + "\r";
    return keys + divisor + "\r";
}

class LayerFormTest : public testing::Test {
  protected:
    // Runs the form with `keys`; a FatalError (the keys ran out) is left to the caller.
    void run(const std::string& keys, const LayerFormStart& start = {}) {
        KeyPipe pipe(keys);
        startTestConsole(console, pipe);
        editLayerFiles(context, start);
    }

    // Runs the form with keys that end before it does, and checks that they did.
    void runUntilKeysEnd(const std::string& keys) {
        try {
            run(keys);
            FAIL() << "the form returned although the keys ran out";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, ErrorCode::kKeyboardEnded);
        }
    }

    const Screen& screen() const { return console.screen; }

    Console console;
    KtxContext context{console};
};

TEST_F(LayerFormTest, DrawsTheFormAndStoresWhatIsTyped) {
    run(formKeys("board.pcb",
                 {"top.gbr", "mid1.gbr", "", "mid3.gbr", "", "bottom.gbr", "", "botovl.gbr"},
                 "10"));

    EXPECT_EQ(bytesAt(screen(), 1, 9, 63), std::string(kKtxBanner));

    const char* const frame[] = {
        "┌────────────────────────────────────┐", "│        Output PCB Filename         │",
        "├────────────────────────────────────┤", "│ PCB    :                           │",
        "└────────────────────────────────────┘", "┌────────────────────────────────────┐",
        "│        Input Layer Filename        │", "├────────────────────────────────────┤",
        "│ Top    :                           │", "│ Mid 1  :                           │",
        "│ Mid 2  :                           │", "│ Mid 3  :                           │",
        "│ Mid 4  :                           │", "│*Bottem :                           │",
        "│ Top Ovl:                           │", "│ Bot Ovl:                           │",
        "└────────────────────────────────────┘",
    };
    // Rows without a typed name: the frame as drawn. The typed names are checked below.
    for (const int row : {2, 3, 4, 6, 7, 8, 9, 12, 14, 16, 18}) {
        EXPECT_EQ(textAt(screen(), row, 4, 38), frame[row - 2]) << row;
    }
    for (int row = 2; row <= 18; ++row) {
        EXPECT_EQ(cellAt(screen(), row, 4).foreground, 7) << row;
        EXPECT_EQ(cellAt(screen(), row, 4).background, 1) << row;
        EXPECT_EQ(cellAt(screen(), row, 41).foreground, 7) << row;
        EXPECT_EQ(cellAt(screen(), row, 41).background, 1) << row;
    }
    expectColours(screen(), 2, 4, 38, 7, 1);
    expectColours(screen(), 18, 4, 38, 7, 1);
    expectColours(screen(), 12, 14, 27, 7, 1);  // an empty slot's field

    EXPECT_EQ(bytesAt(screen(), 3, 13, 19), "Output PCB Filename");
    expectColours(screen(), 3, 13, 19, 15, 1);
    EXPECT_EQ(bytesAt(screen(), 8, 13, 20), "Input Layer Filename");
    expectColours(screen(), 8, 13, 20, 15, 1);

    struct Label {
        int row;
        int column;
        const char* text;
    };
    for (const Label& label :
         {Label{5, 6, "PCB    :"}, Label{10, 6, "Top    :"}, Label{11, 6, "Mid 1  :"},
          Label{12, 6, "Mid 2  :"}, Label{13, 6, "Mid 3  :"}, Label{14, 6, "Mid 4  :"},
          Label{15, 5, "*Bottem :"}, Label{16, 6, "Top Ovl:"}, Label{17, 6, "Bot Ovl:"}}) {
        const int length = static_cast<int>(std::string(label.text).size());
        EXPECT_EQ(bytesAt(screen(), label.row, label.column, length), label.text);
        expectColours(screen(), label.row, label.column, length, 14, 1);
    }
    EXPECT_EQ(cellAt(screen(), 14, 5), (Cell{' ', 7, 1}));  // only the pad layer's label is moved

    for (int row = 3; row <= 19; ++row)
        EXPECT_EQ(cellAt(screen(), row, 42), kShadow) << row;
    for (int column = 5; column <= 41; ++column) {
        EXPECT_EQ(cellAt(screen(), 19, column), kShadow) << column;
    }
    EXPECT_EQ(cellAt(screen(), 2, 42), (Cell{' ', 1, 7}));
    EXPECT_EQ(cellAt(screen(), 19, 4), (Cell{' ', 1, 7}));
    EXPECT_EQ(cellAt(screen(), 20, 42), (Cell{' ', 1, 7}));

    // The names, echoed in yellow on blue from column 15 and stored.
    EXPECT_EQ(context.outputFileName, "board.pcb");
    EXPECT_EQ(bytesAt(screen(), 5, 15, 10), "board.pcb ");
    expectColours(screen(), 5, 15, 9, 14, 1);
    const std::vector<std::string> names = {"top.gbr", "mid1.gbr",   "", "mid3.gbr",
                                            "",        "bottom.gbr", "", "botovl.gbr"};
    for (int slot = 1; slot <= 8; ++slot) {
        const std::string& name = names[slot - 1];
        EXPECT_EQ(context.layers[slot].fileName, name) << slot;
        EXPECT_EQ(bytesAt(screen(), 9 + slot, 15, 12), name + std::string(12 - name.size(), ' '))
            << slot;
        expectColours(screen(), 9 + slot, 15, static_cast<int>(name.size()), 14, 1);
    }

    // The "Date Format" box and the divisor typed in it.
    EXPECT_EQ(textAt(screen(), 4, 50, 21), "┌───────────────────┐");
    EXPECT_EQ(textAt(screen(), 5, 50, 21), "│    Date Format    │");
    EXPECT_EQ(textAt(screen(), 6, 50, 21), "├───────────────────┤");
    EXPECT_EQ(textAt(screen(), 7, 50, 21), "│ 10                │");
    EXPECT_EQ(textAt(screen(), 8, 50, 21), "└───────────────────┘");
    for (int row = 4; row <= 8; ++row) {
        EXPECT_EQ(cellAt(screen(), row, 50).foreground, 7) << row;
        EXPECT_EQ(cellAt(screen(), row, 70).background, 1) << row;
    }
    expectColours(screen(), 4, 50, 21, 7, 1);
    expectColours(screen(), 5, 50, 5, 7, 1);
    expectColours(screen(), 5, 55, 11, 15, 1);
    expectColours(screen(), 7, 52, 2, 14, 1);
    for (int row = 5; row <= 9; ++row)
        EXPECT_EQ(cellAt(screen(), row, 71), kShadow) << row;
    for (int column = 51; column <= 70; ++column) {
        EXPECT_EQ(cellAt(screen(), 9, column), kShadow) << column;
    }
    EXPECT_EQ(cellAt(screen(), 9, 50), (Cell{' ', 1, 7}));
    EXPECT_EQ(context.coordinateDivisor, 10);
}

struct TypedCase {
    const char* name;
    std::string keys;
    std::string stored;
    std::string echoed;  // the codes the row shows from column 15, in yellow on blue
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.name;
}

// A name's field: columns 15 to 40, inside the window's right edge at column 41.
constexpr int kFieldColumn = 15;
constexpr int kFieldEnd = 40;

class LayerFormTypedTest : public LayerFormTest, public testing::WithParamInterface<TypedCase> {};

TEST_P(LayerFormTypedTest, NameIsKeptAndEchoedInsideItsField) {
    const TypedCase& c = GetParam();
    // The same keys in every field: the PCB name and the eight layers.
    run(formKeys(c.keys, std::vector<std::string>(8, c.keys), "1"));

    EXPECT_EQ(context.outputFileName, c.stored);
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(context.layers[slot].fileName, c.stored);
    for (const int row : {5, 10, 15, 17}) {
        const int length = static_cast<int>(c.echoed.size());
        EXPECT_EQ(bytesAt(screen(), row, kFieldColumn, length), c.echoed) << row;
        expectColours(screen(), row, kFieldColumn, length, 14, 1);
        // The rest of the field shows the window as it was, and the frame is whole.
        for (int column = kFieldColumn + length; column <= kFieldEnd; ++column) {
            EXPECT_EQ(cellAt(screen(), row, column), (Cell{' ', 7, 1})) << row << "," << column;
        }
        EXPECT_EQ(cellAt(screen(), row, kFieldEnd + 1), (Cell{0xB3, 7, 1})) << row;
        EXPECT_EQ(cellAt(screen(), row, kFieldEnd + 2), kShadow) << row;
    }
}

const std::string kLong =  // 70 characters: far more than the field's 26 cells
    "a-very-long-layer-file-name-that-the-operator-typed-for-the-board.gbr1";

// The last `count` characters of `text`.
std::string lastOf(const std::string& text, std::size_t count) {
    return text.substr(text.size() - count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerFormTypedTest,
    testing::Values(
        TypedCase{"Plain", "top.gbr", "top.gbr", "top.gbr"},
        TypedCase{"LeadingBlanksDropped", "  top.gbr", "top.gbr", "  top.gbr"},
        TypedCase{"CutAtTheComma", "top.gbr,old", "top.gbr", "top.gbr,old"},
        TypedCase{"BackspaceTakesTheLast", "topx\b.gbr", "top.gbr", "top.gbr"},
        TypedCase{"BackspaceOnEmptyDoesNothing", "\b\bab\b\b\bc", "c", "c"},
        TypedCase{"BlanksAloneGiveAnEmptySlot", "   ", "", "   "},
        // 25 characters fill the field up to the cursor's cell; one more scrolls.
        TypedCase{"TwentyFiveCharactersFit", kLong.substr(0, 25), kLong.substr(0, 25),
                  kLong.substr(0, 25)},
        TypedCase{"TheTwentySixthScrolls", kLong.substr(0, 26), kLong.substr(0, 26),
                  kLong.substr(1, 25)},
        TypedCase{"ALongNameShowsItsEnd", kLong, kLong, lastOf(kLong, 25)},
        TypedCase{"BackspaceScrollsBack", kLong + "\b", kLong.substr(0, 69),
                  lastOf(kLong.substr(0, 69), 25)},
        TypedCase{"BackspaceGivesTheFieldBack", kLong.substr(0, 30) + std::string(12, '\b'),
                  kLong.substr(0, 18), kLong.substr(0, 18)},
        // A UTF-8 character is one: its glyph shown, its bytes kept, one Backspace.
        TypedCase{"Utf8CharactersShowTheirGlyphs", "t\xC3\xA9st\xE2\x96\x91.gbr",
                  "t\xC3\xA9st\xE2\x96\x91.gbr", "t\x82st\xB0.gbr"},
        TypedCase{"BackspaceTakesAWholeCharacter", "ab\xC3\xA9\bc", "abc", "abc"},
        TypedCase{"ScrollingCountsCharactersNotBytes", std::string(24, 'x') + "\xC3\xA9\xC3\xA9",
                  std::string(24, 'x') + "\xC3\xA9\xC3\xA9", std::string(23, 'x') + "\x82\x82"},
        // Refused: a character without a glyph (the euro sign), a byte that begins no
        // UTF-8 character, and control keys.
        TypedCase{"NoGlyphNoCharacter",
                  "a\xE2\x82\xAC"
                  "b\xE9x\x01\x1b[Cc",
                  "abxc", "abxc"}),
    [](const testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

// Where the operator's typing goes: the model's cursor is shown at the next character's
// cell of the field being typed, and hidden once the form is done.
TEST_F(LayerFormTest, TheCursorStandsWhereTheNextCharacterGoes) {
    struct Case {
        std::string keys;  // the keys typed when they run out
        int row, column;
    };
    for (const Case& c :
         {Case{"", 5, 15}, Case{"board", 5, 20}, Case{"board\r", 10, 15},
          Case{"board\rtop.gb\b", 10, 20}, Case{"b\r" + kLong.substr(0, 24), 10, 39},
          Case{"b\r" + kLong, 10, 40}, Case{"b\r\r\r\r\r\rbo\xC3\xA9", 15, 18},
          Case{"b" + std::string(9, '\r'), 7, 52},
          Case{"b" + std::string(9, '\r') + "10", 7, 54}}) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        runUntilKeysEnd(c.keys);
        EXPECT_TRUE(screen().cursorShown);
        EXPECT_EQ(screen().row, c.row);
        EXPECT_EQ(screen().column, c.column);
    }
    run(formKeys("board.pcb", {"top.gbr", "", "", "", "", "", "", ""}, "10"));
    EXPECT_FALSE(screen().cursorShown);
}

struct DivisorCase {
    const char* name;
    std::string keys;
    float divisor;
    std::string echoed;
};

void PrintTo(const DivisorCase& c, std::ostream* out) {
    *out << c.name;
}

class LayerFormDivisorTest : public LayerFormTest,
                             public testing::WithParamInterface<DivisorCase> {};

TEST_P(LayerFormDivisorTest, DivisorIsReadAtRow7Column52) {
    const DivisorCase& c = GetParam();
    run(formKeys("board.pcb", std::vector<std::string>(8, ""), c.keys));
    EXPECT_EQ(context.coordinateDivisor, c.divisor);
    const int length = static_cast<int>(c.echoed.size());
    EXPECT_EQ(bytesAt(screen(), 7, 52, length + 1), c.echoed + " ");
    expectColours(screen(), 7, 52, length, 14, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerFormDivisorTest,
    testing::Values(DivisorCase{"TrailingLettersIgnored", "12abc", 12, "12abc"},
                    DivisorCase{"EmptyGivesZero", "", 0, ""},
                    DivisorCase{"NoNumberGivesZero", "abc", 0, "abc"},
                    DivisorCase{"Fraction", "2.5", 2.5f, "2.5"},
                    DivisorCase{"BackspaceTakesBack", "1\b100", 100, "100"}),
    [](const testing::TestParamInfo<DivisorCase>& info) { return info.param.name; });

TEST_F(LayerFormTest, DateFormatBoxComesOnlyAfterTheEighthLayer) {
    // What the box's place shows before the box is drawn: the title box's inside.
    Screen titleOnly;
    drawTitleBox(titleOnly, kKtxBanner);

    struct Case {
        int linesTyped;  // the PCB name first, then the layers
        bool boxDrawn;
    };
    for (const Case& c : {Case{0, false}, Case{5, false}, Case{8, false}, Case{9, true}}) {
        SCOPED_TRACE(c.linesTyped);
        runUntilKeysEnd(std::string(static_cast<std::size_t>(c.linesTyped), '\r'));
        if (c.boxDrawn) {
            EXPECT_EQ(textAt(screen(), 4, 50, 21), "┌───────────────────┐");
            EXPECT_EQ(textAt(screen(), 7, 50, 21), "│                   │");
            EXPECT_EQ(cellAt(screen(), 9, 71), kShadow);
            continue;
        }
        for (int row = 4; row <= 9; ++row) {
            for (int column = 50; column <= 71; ++column) {
                EXPECT_EQ(cellAt(screen(), row, column), cellAt(titleOnly, row, column))
                    << row << "," << column;
            }
        }
    }
}

// A board job's names: each field shows its start as if typed, Enter keeps it, and
// Backspace takes it back from its end; a typed line goes on after it.
TEST_F(LayerFormTest, AFieldStartsWithItsBoardsNameAndIsTypedOnFromThere) {
    LayerFormStart start;
    start.outputFileName = "job/demo.pcb";
    start.fileNames[1] = "job/top.ktx.274";
    start.fileNames[6] = "job/bottom.ktx.274";
    start.fileNames[7] = "job/silk.ktx.274";
    start.fileNames[8] = "job/a-much-longer-name-of-the-overlay.ktx.274";
    start.divisor = "10";
    // Enter on the PCB name and the top; "\b\b\b" and "gbr" on the bottom; Backspace
    // through the whole top overlay and "o.gbr"; "0" after the divisor.
    run("\r\r\r\r\r\r" + std::string("\b\b\bgbr\r") + std::string(16, '\b') + "o.gbr\r\r0\r",
        start);
    EXPECT_EQ(context.outputFileName, "job/demo.pcb");
    EXPECT_EQ(context.layers[1].fileName, "job/top.ktx.274");
    EXPECT_EQ(context.layers[2].fileName, "");
    EXPECT_EQ(context.layers[6].fileName, "job/bottom.ktx.gbr");
    EXPECT_EQ(context.layers[7].fileName, "o.gbr");
    EXPECT_EQ(context.layers[8].fileName, start.fileNames[8]);
    EXPECT_EQ(context.coordinateDivisor, 100);

    EXPECT_EQ(bytesAt(screen(), 5, 15, 13), "job/demo.pcb ");
    expectColours(screen(), 5, 15, 12, 14, 1);
    EXPECT_EQ(bytesAt(screen(), 15, 15, 19), "job/bottom.ktx.gbr ");
    EXPECT_EQ(bytesAt(screen(), 16, 15, 6), "o.gbr ");
    // A name longer than its field shows its end, as a long typed line does.
    const std::string& longName = start.fileNames[8];
    EXPECT_EQ(bytesAt(screen(), 17, 15, 26), longName.substr(longName.size() - 25) + " ");
    EXPECT_EQ(bytesAt(screen(), 7, 52, 4), "100 ");
}

// The operator sees the board's whole form before typing a key, and a name taken back
// with Backspace leaves the field as blank as a form without a job.
TEST_F(LayerFormTest, AFilledFormIsSeenWholeBeforeTheFirstKey) {
    LayerFormStart start;
    start.outputFileName = "demo.pcb";
    start.fileNames[1] = "top.ktx.274";
    start.fileNames[6] = "bot.ktx.274";
    start.divisor = "10";
    try {
        run("", start);
        FAIL() << "the form returned without a key";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kKeyboardEnded);
    }
    EXPECT_EQ(bytesAt(screen(), 10, 15, 12), "top.ktx.274 ");
    EXPECT_EQ(bytesAt(screen(), 15, 15, 12), "bot.ktx.274 ");
    expectColours(screen(), 15, 15, 11, 14, 1);

    Console blankConsole;
    KtxContext blankContext{blankConsole};
    KeyPipe blankKeys(formKeys("", std::vector<std::string>(8, ""), ""));
    startTestConsole(blankConsole, blankKeys);
    editLayerFiles(blankContext);
    run("\r" + std::string(11, '\b') + "\r\r\r\r\r" + std::string(11, '\b') + "\r\r\r\r", start);
    EXPECT_EQ(context.layers[1].fileName, "");
    EXPECT_EQ(context.layers[6].fileName, "");
    for (const int row : {10, 15}) {
        for (int column = 15; column < 41; ++column) {
            EXPECT_EQ(cellAt(screen(), row, column), cellAt(blankConsole.screen, row, column))
                << row << "," << column;
        }
    }
}

}  // namespace
