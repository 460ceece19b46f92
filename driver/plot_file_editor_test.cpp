#include "driver/plot_file_editor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/error_report.h"
#include "screens/window_frame.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/screen_checks.h"
#include "tests/support/temp_folder.h"

namespace {

// The keys as a terminal sends them.
const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kRight = "\x1b[C";
const std::string kLeft = "\x1b[D";
const std::string kEnter = "\r";
// The arrow strings begin with this same byte, so kEsc followed by "[A" in a script is the very
// string kUp.
const std::string kEsc = "\x1b";
const std::string kBackspace = "\b";

// Escape at the list, then "y": the operator confirms and the editor returns.
const std::string kConfirm = kEsc + "y";

std::string repeat(const std::string& keys, int times) {
    std::string all;
    for (int n = 0; n < times; ++n)
        all += keys;
    return all;
}

using Options = std::array<float, kOptions + 1>;
// Indexed by option number, so element 0 is a filler. The last two are the D-code file number and
// the coordinate divisor, which start at 1 because their ranges are 1 to 16 and 1 to 1000; a zero
// in the others reads as No, 0, 0, Yes, Final and Yes.
const Options kStartOptions{0, 0, 0, 0, 0, 0, 0, 1, 1};

// Each test runs in a folder of its own, where the operator's Gerber files lie.
class PlotFileEditorTest : public testing::Test {
  protected:
    // The working directory belongs to the whole process. It is moved here so that bare names
    // typed in the editor resolve inside the test's folder, and TearDown moves it back before the
    // members, folder_ among them, are destroyed.
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path);
        folder_.write("TOP_L.GBR", "G01*X0Y0D02*M02*");
        // An empty regular file is a valid entry. Its short name is what the correction cases
        // arrive at: "AB", one character dropped, then "C".
        folder_.write("AC", "");
        std::filesystem::create_directory(folder_.file("FOLDER"));
    }
    void TearDown() override { std::filesystem::current_path(saved_); }

    // Prepares a run on `keys`; the table may then be changed before it runs.
    KpxContext& start(const std::string& keys) {
        // A second call within one test replaces the fixture, so a context reference from the
        // first call must not be used after it.
        fixture_ = std::make_unique<PlotFixture>(keys);
        fixture_->context.settings.siteTitle = "North Plant";
        return fixture_->context;
    }

    // The script has to end with an answer to the verify question. If it runs out earlier, the
    // FatalError is not caught here and fails the test.
    EditorResult run(const std::string& keys) {
        start(keys);
        return editPlotFiles(fixture_->context);
    }

    // Runs the prepared run until its keys run out, to look at the screen as the
    // editor waits.
    void runPreparedUntilKeysEnd() {
        // The editor draws before it waits, so when waitKey throws at the end of the script the
        // screen is complete for that moment. The fixture owns the console and outlives the
        // exception, which lets the test read the screen afterwards.
        try {
            editPlotFiles(fixture_->context);
            ADD_FAILURE() << "the editor returned before the keys ran out";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, ErrorCode::kKeyboardEnded);
        }
    }

    void runUntilKeysEnd(const std::string& keys) {
        start(keys);
        runPreparedUntilKeysEnd();
    }

    const Screen& screen() const { return fixture_->console.screen; }
    const PlotFileTable& table() const { return fixture_->context.plotFiles; }

    // The one row of the list whose bar is lit, checked over all its cells.
    int barRow() const {
        // Entry n is on row 4 + n, so rows 5 to 20 are the 16 entries. A row counts as lit when
        // its cell in column 4 has foreground 12; 0 comes back when none is.
        int found = 0;
        for (int row = 5; row <= 20; ++row) {
            if (cellAt(screen(), row, 4).foreground != 12) continue;
            EXPECT_EQ(found, 0) << "a second bar on row " << row;
            found = row;
            for (int column = 4; column <= 38; ++column) {
                const Cell cell = cellAt(screen(), row, column);
                EXPECT_EQ(cell.foreground, 12) << column;
                EXPECT_EQ(cell.background, 0) << column;
            }
            // The bar covers the 35 cells of columns 4 to 38. The frame's vertical lines on both
            // sides must keep their own colours, which catches a bar or a name field that is one
            // cell too wide.
            EXPECT_EQ(cellAt(screen(), row, 3), (Cell{0xB3, 1, 3}));
            EXPECT_EQ(cellAt(screen(), row, 39), (Cell{0xB3, 1, 3}));
        }
        return found;
    }

    // The options of the shown entry as the list shows them, all in the panel's colours.
    void expectListOptions(const std::array<std::string, kOptions + 1>& texts) const {
        // Only as many cells as a text has are compared, so trailing blanks in it matter: " 0 "
        // checks three cells, while " 0      inch" also proves that the rest of the number field
        // is empty and the unit intact.
        for (int number = 1; number <= kOptions; ++number) {
            const std::string& text = texts[number];
            EXPECT_EQ(bytesAt(screen(), 6 + number, 59, static_cast<int>(text.size())), text)
                << "option " << number;
            for (int column = 59; column < 59 + static_cast<int>(text.size()); ++column) {
                EXPECT_EQ(cellAt(screen(), 6 + number, column).background, 3)
                    << "option " << number << " column " << column;
            }
        }
    }

    TempFolder folder_;
    std::filesystem::path saved_;
    std::unique_ptr<PlotFixture> fixture_;
};

const std::array<std::string, kOptions + 1> kStartTexts{
    "", " No     ", " 0 ", " 0 ", " Yes    ", " Final  ", " Yes    ", " D_code.01 ", " xxxxx    "};

// The script is empty, so the first key wait ends the run and the screen is the editor's opening
// picture.
TEST_F(PlotFileEditorTest, DrawsTheListTheOptionPanelAndTheFirstBar) {
    KpxContext& context = start("");
    context.plotFiles[3].gerberPath = "BOT.GBR";
    runPreparedUntilKeysEnd();

    EXPECT_EQ(textAt(screen(), 1, 9, 8), "KELDAR V");
    EXPECT_EQ(bytesAt(screen(), 2, 48, 21), " *** North Plant *** ");
    // The editor sets background 12 for the site title and the cell is expected to hold 4;
    // likewise 15 is expected as 7 where the question is wiped. Expected backgrounds are therefore
    // the set colour modulo 8, while foregrounds such as 15 stay whole. The title's 5 + 11 + 5
    // characters fill columns 48 to 68.
    EXPECT_EQ(cellAt(screen(), 2, 48), (Cell{' ', 15, 4}));
    EXPECT_EQ(cellAt(screen(), 2, 68), (Cell{' ', 15, 4}));

    // textAt is compared with line-drawing glyphs, cellAt with the raw code page byte, so the
    // corner appears both as the glyph and as 0xDA.
    EXPECT_EQ(textAt(screen(), 2, 3, 37), "┌" + repeatGlyph("─", 35) + "┐");
    EXPECT_EQ(textAt(screen(), 4, 3, 37), "├" + repeatGlyph("─", 35) + "┤");
    EXPECT_EQ(textAt(screen(), 21, 3, 37), "└" + repeatGlyph("─", 35) + "┘");
    EXPECT_EQ(cellAt(screen(), 2, 3), (Cell{0xDA, 1, 3}));
    EXPECT_EQ(cellAt(screen(), 20, 39), (Cell{0xB3, 1, 3}));
    EXPECT_EQ(cellAt(screen(), 20, 4), (Cell{' ', 1, 3}));
    EXPECT_EQ(bytesAt(screen(), 3, 13, 18), "Load Ploting Files");
    EXPECT_EQ(cellAt(screen(), 3, 13), (Cell{'L', 15, 3}));
    // The window spans rows 2 to 21 and columns 3 to 39. Its shadow lies one cell right and one
    // down: column 40 from row 3, and row 22 from column 4.
    for (int row = 3; row <= 21; ++row)
        EXPECT_EQ(cellAt(screen(), row, 40), (Cell{' ', 0, 0}));
    // These two cells are where the shadow must not reach, beside the top right corner and below
    // the bottom left one; they keep the title box's background.
    EXPECT_EQ(cellAt(screen(), 2, 40).background, 7);
    EXPECT_EQ(cellAt(screen(), 22, 3).background, 7);
    for (int column = 4; column <= 40; ++column) {
        EXPECT_EQ(cellAt(screen(), 22, column), (Cell{' ', 0, 0})) << column;
    }

    EXPECT_EQ(bytesAt(screen(), 6, 5, 4), " 2: ");
    EXPECT_EQ(cellAt(screen(), 6, 6), (Cell{'2', 0, 3}));
    EXPECT_EQ(bytesAt(screen(), 7, 5, 12), " 3: BOT.GBR ");
    EXPECT_EQ(cellAt(screen(), 7, 9), (Cell{'B', 0, 3}));
    // One-digit numbers get a leading blank so that the colons line up with those of 10 to 16.
    EXPECT_EQ(bytesAt(screen(), 20, 5, 5), "16:  ");
    EXPECT_EQ(barRow(), 5);
    EXPECT_EQ(bytesAt(screen(), 5, 4, 5), "  1: ");

    EXPECT_EQ(textAt(screen(), 4, 44, 29), "┌" + repeatGlyph("─", 27) + "┐");
    EXPECT_EQ(textAt(screen(), 6, 44, 29), "├" + repeatGlyph("─", 27) + "┤");
    EXPECT_EQ(textAt(screen(), 15, 44, 29), "└" + repeatGlyph("─", 27) + "┘");
    EXPECT_EQ(cellAt(screen(), 10, 72), (Cell{0xB3, 1, 3}));
    EXPECT_EQ(bytesAt(screen(), 5, 51, 16), "This File Option");
    EXPECT_EQ(cellAt(screen(), 5, 51), (Cell{'T', 15, 3}));
    // The offsets' unit stands after the eight cells of their number.
    EXPECT_EQ(bytesAt(screen(), 8, 67, 4), "inch");
    EXPECT_EQ(bytesAt(screen(), 9, 67, 4), "inch");
    const char* labels[] = {"Mirror      :", "X Offset    :", "Y Offset    :", "Hole in Pad :",
                            "Quality     :", "Wait        :", "D_code File :", "Date Format :"};
    // A label has 13 characters from column 46, so the option's value starts at column 59, the
    // cell right after the colon.
    for (int number = 1; number <= kOptions; ++number) {
        const std::string label = labels[number - 1];
        EXPECT_EQ(bytesAt(screen(), 6 + number, 46, static_cast<int>(label.size())), label);
        EXPECT_EQ(cellAt(screen(), 6 + number, 46).background, 3);
        EXPECT_EQ(cellAt(screen(), 6 + number, 46).foreground, 0);
    }
    for (int row = 5; row <= 15; ++row)
        EXPECT_EQ(cellAt(screen(), row, 73), (Cell{' ', 0, 0}));
    for (int column = 45; column <= 73; ++column) {
        EXPECT_EQ(cellAt(screen(), 16, column), (Cell{' ', 0, 0})) << column;
    }
    EXPECT_EQ(cellAt(screen(), 16, 44).background, 7);
    expectListOptions(kStartTexts);
}

// Here barRow is the expected screen row, 4 + the entry number. The name becomes part of the
// GoogleTest test name, so it must be unique in its suite and made of letters and digits.
struct ListCase {
    const char* name;
    std::string keys;
    int barRow;
};

// GoogleTest finds this by the argument's type and uses it to show the parameter; without it a
// failure would print the raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class EditorListModeTest : public PlotFileEditorTest,
                           public testing::WithParamInterface<ListCase> {};

TEST_P(EditorListModeTest, ArrowsMoveTheBarAndWrap) {
    runUntilKeysEnd(GetParam().keys);
    EXPECT_EQ(barRow(), GetParam().barRow);
    // The row the bar left is back in the panel's colours with its entry.
    const bool onFirst = GetParam().barRow == 5;
    EXPECT_EQ(cellAt(screen(), 5, 6), onFirst ? (Cell{'1', 12, 0}) : (Cell{'1', 0, 3}));
}

// Fifteen steps down from entry 1 reach entry 16 on row 20, and the sixteenth wraps to row 5.
// "UpThenDown" goes from 1 to 16, to 15 and back to 16. The last case sends keys that act in other
// modes, and the Home sequence, none of which may move the bar.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorListModeTest,
    testing::Values(ListCase{"UpOnTheFirstGoesToTheLast", kUp, 20},
                    ListCase{"DownTwice", kDown + kDown, 7},
                    ListCase{"DownToTheLast", repeat(kDown, 15), 20},
                    ListCase{"DownOnTheLastGoesToTheFirst", repeat(kDown, 16), 5},
                    ListCase{"UpThenDown", kUp + kUp + kDown, 20},
                    ListCase{"OtherKeysDoNothing", "x+-" + kBackspace + std::string("\x1b[H"), 5}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(PlotFileEditorTest, TheListShowsTheOptionsOfTheEntryUnderTheBar) {
    KpxContext& context = start(kDown);
    // The values differ from the start in all eight options, so an option that was not redrawn
    // would show. A number below one has no zero before its point, and a positive one has a blank
    // in the sign's place.
    context.plotFiles[2].options = {0, 1, -1.5f, 0.5f, 1, 1, 1, 12, 100};
    runPreparedUntilKeysEnd();
    EXPECT_EQ(barRow(), 6);
    expectListOptions({"", " Yes    ", "-1.5 ", " .5 ", " No     ", " Normal ", " No     ",
                       " D_code.12 ", " xxxxx..    "});
    EXPECT_EQ(bytesAt(screen(), 8, 59, 12), "-1.5    inch");

    // Back on entry 1: blanks clear the longer texts that entry 2 left.
    start(kDown + kUp).plotFiles[2].options = {0, 1, -1.5f, 0.5f, 1, 1, 1, 12, 100};
    runPreparedUntilKeysEnd();
    EXPECT_EQ(barRow(), 5);
    expectListOptions(kStartTexts);
    EXPECT_EQ(bytesAt(screen(), 8, 59, 12), " 0      inch");
}

struct OptionCase {
    const char* name;
    std::string keys;  // after the right arrow has entered option mode on option 1
    int number;
    float value;
    std::string listText;
};

void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << c.name;
}

class EditorOptionModeTest : public PlotFileEditorTest,
                             public testing::WithParamInterface<OptionCase> {};

TEST_P(EditorOptionModeTest, ChangesOneOptionOfTheEntry) {
    const OptionCase& c = GetParam();
    // The first Escape leaves option mode, the one in kConfirm opens the question. On the way the
    // list loop redraws all options in list form, and the question on rows 20 to 23 does not touch
    // the panel, so the texts can still be read after the editor has returned.
    ASSERT_EQ(run(kRight + c.keys + kEsc + kConfirm), EditorResult::kPlot);
    Options expected = kStartOptions;
    expected[c.number] = c.value;
    EXPECT_EQ(table()[1].options, expected);
    // The other 15 entries must keep their start values, since each entry has its own set of
    // options.
    for (int entry = 2; entry <= kPlotFiles; ++entry)
        EXPECT_EQ(table()[entry].options, kStartOptions);
    std::array<std::string, kOptions + 1> texts = kStartTexts;
    texts[c.number] = c.listText;
    expectListOptions(texts);
}

// Option mode starts on option 1 each time it is entered, so six steps down reach option 7 and
// seven reach option 8.
const std::string kToDcode = repeat(kDown, 6);
const std::string kToDivisor = repeat(kDown, 7);

// The wraps in numbers: "-+" on the D-code file goes 1, 0 taken as 16, then 17 taken as 1. "++++"
// on the divisor goes 10, 100, 1000, then 10000 taken as 1, and "-" gives 0.1, which is below 1
// and becomes 1000. For a key that must do nothing, the expected value is the start value, so the
// whole table is compared with its start.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorOptionModeTest,
    testing::Values(
        OptionCase{"EnterTogglesMirror", kEnter, kMirror, 1, " Yes    "},
        OptionCase{"EnterTwiceOnMirror", kEnter + kEnter, kMirror, 0, " No     "},
        OptionCase{"PlusOnMirrorDoesNothing", "+", kMirror, 0, " No     "},
        OptionCase{"OtherKeyOnMirrorDoesNothing", "x", kMirror, 0, " No     "},
        OptionCase{"EnterOnXOffsetDoesNothing", kDown + kEnter, kXOffsetInch, 0, " 0      inch"},
        OptionCase{"MinusOnXOffsetOfZero", kDown + "-", kXOffsetInch, -0.5f, "-.5     inch"},
        OptionCase{"PlusThriceOnXOffset", kDown + "+++", kXOffsetInch, 1.5f, " 1.5    inch"},
        OptionCase{"PlusOnYOffset", kDown + kDown + "+", kYOffsetInch, 0.5f, " .5 "},
        OptionCase{"EnterOnHoleInPad", repeat(kDown, 3) + kEnter, kHoleInPad, 1, " No     "},
        OptionCase{"EnterOnQuality", repeat(kDown, 4) + kEnter, kQuality, 1, " Normal "},
        OptionCase{"EnterOnWait", repeat(kDown, 5) + kEnter, kWaitAtPlotter, 1, " No     "},
        OptionCase{"PlusOnDcodeFile", kToDcode + "+", kDcodeFileNumber, 2, " D_code.02 "},
        OptionCase{"MinusOnDcodeFileOne", kToDcode + "-", kDcodeFileNumber, 16, " D_code.16 "},
        OptionCase{"PlusOnDcodeFileSixteen", kToDcode + "-+", kDcodeFileNumber, 1, " D_code.01 "},
        OptionCase{"EnterOnDcodeFileDoesNothing", kToDcode + kEnter, kDcodeFileNumber, 1,
                   " D_code.01 "},
        OptionCase{"PlusOnDivisor", kToDivisor + "+", kCoordinateDivisor, 10, " xxxxx.    "},
        OptionCase{"PlusTwiceOnDivisor", kToDivisor + "++", kCoordinateDivisor, 100,
                   " xxxxx..    "},
        OptionCase{"PlusThriceOnDivisor", kToDivisor + "+++", kCoordinateDivisor, 1000,
                   " xxxxx...    "},
        OptionCase{"PlusOnThousandWraps", kToDivisor + "++++", kCoordinateDivisor, 1, " xxxxx    "},
        OptionCase{"MinusOnOneWraps", kToDivisor + "-", kCoordinateDivisor, 1000, " xxxxx...    "},
        OptionCase{"MinusOnThousand", kToDivisor + "--", kCoordinateDivisor, 100, " xxxxx..    "},
        OptionCase{"UpOnTheFirstGoesToTheLast", kUp + "+", kCoordinateDivisor, 10, " xxxxx.    "},
        OptionCase{"DownOnTheLastGoesToTheFirst", repeat(kDown, 8) + kEnter, kMirror, 1,
                   " Yes    "},
        OptionCase{"ArrowsMoveBackAndForth", kDown + kDown + kUp + "-", kXOffsetInch, -0.5f,
                   "-.5 "}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// The offset's text is short, but the highlight must fill all eight cells, columns 59 to 66, and
// stop before the unit in column 67. Option 1, left by the down arrow, must be back in the panel's
// colours, and the bar in the list stays lit meanwhile.
TEST_F(PlotFileEditorTest, OptionModeLightsTheOptionBeingChanged) {
    runUntilKeysEnd(kRight + kDown);
    EXPECT_EQ(bytesAt(screen(), 7, 59, 8), " No     ");
    EXPECT_EQ(cellAt(screen(), 7, 60), (Cell{'N', 0, 3}));
    EXPECT_EQ(bytesAt(screen(), 8, 59, 8), " 0      ");
    for (int column = 59; column <= 66; ++column)
        EXPECT_EQ(cellAt(screen(), 8, column).foreground, 12);
    EXPECT_EQ(cellAt(screen(), 8, 60), (Cell{'0', 12, 0}));
    EXPECT_EQ(cellAt(screen(), 8, 67), (Cell{'i', 0, 3}));
    EXPECT_EQ(barRow(), 5);
}

TEST_F(PlotFileEditorTest, TheDateFormatInOptionModeCoversItsLongestText) {
    // Up from option 1 wraps to the date format, and "+" makes the divisor 10. In this form ten
    // blanks go down first, enough for a blank, five x, three points and a blank, so columns 59 to
    // 68 are lit whatever the divisor. Column 69 still has the cell that the window drew.
    runUntilKeysEnd(kRight + kUp + "+");
    EXPECT_EQ(bytesAt(screen(), 14, 59, 10), " xxxxx.   ");
    for (int column = 59; column <= 68; ++column)
        EXPECT_EQ(cellAt(screen(), 14, column).background, 0);
    EXPECT_EQ(cellAt(screen(), 14, 60), (Cell{'x', 12, 0}));
    EXPECT_EQ(cellAt(screen(), 14, 69), (Cell{' ', 1, 3}));
    EXPECT_EQ(cellAt(screen(), 7, 60), (Cell{'N', 0, 3}));
}

TEST_F(PlotFileEditorTest, TheLeftArrowGoesBackToTheListInItsColours) {
    // Option mode returns with its highlight still drawn; it is the list loop that repaints the
    // panel. The ten lit cells of the date format are covered because the list form is at least
    // ten cells long. The down arrow then shows entry 2, whose options are untouched.
    runUntilKeysEnd(kRight + kUp + "+" + kLeft + kDown);
    EXPECT_EQ(barRow(), 6);
    expectListOptions(kStartTexts);
    // Back in the list the arrows move the bar again; entry 1 kept its change.
    EXPECT_EQ(table()[1].options[kCoordinateDivisor], 10);
}

// An empty `stored` means that the name is refused. Keys of such a case need one more key after
// Enter to dismiss "File not Found"; otherwise the message would take the Escape of kConfirm and
// the editor would never reach the question.
struct NameCase {
    const char* name;
    std::string keys;  // after Enter has opened the name of entry 1
    std::string stored;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class EditorNameEntryTest : public PlotFileEditorTest,
                            public testing::WithParamInterface<NameCase> {};

TEST_P(EditorNameEntryTest, StoresTheTypedNameOfAFileThatOpens) {
    folder_.write(" A_B ", "*");
    // This name has 29 characters, 26 letters and 3 digits, the longest that the field accepts.
    folder_.write("ABCDEFGHIJKLMNOPQRSTUVWXYZ012", "*");
    // Nobody writes to this FIFO, so an open that waits for a writer would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo(folder_.file("PIPE").c_str(), 0600), 0);
    ASSERT_EQ(run(kEnter + GetParam().keys + kConfirm), EditorResult::kPlot);
    EXPECT_EQ(table()[1].gerberPath, GetParam().stored);
    EXPECT_EQ(barRow(), 5);
    // The five cells "  1: " and a field of 30 make up the 35 cells of the bar, so leftovers of
    // typed text, the cursor mark or the message would be seen.
    EXPECT_EQ(bytesAt(screen(), 5, 4, 35),
              "  1: " + GetParam().stored + std::string(30 - GetParam().stored.size(), ' '));
    for (int entry = 2; entry <= kPlotFiles; ++entry)
        EXPECT_EQ(table()[entry].gerberPath, "");
}

// The correction cases prove the drop through the file check: if "B" stayed, "ABC" would not exist
// and the entry would be empty. In "TheCaseIsKept" the name differs from TOP_L.GBR in case alone,
// so it must not be found, and the second Enter dismisses the message instead of opening the name
// again.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorNameEntryTest,
    testing::Values(
        NameCase{"AnExistingFile", "TOP_L.GBR" + kEnter, "TOP_L.GBR"},
        NameCase{"BackspaceDropsTheLastCharacter", "AB" + kBackspace + "C" + kEnter, "AC"},
        NameCase{"LeftArrowDropsTheLastCharacter", "AB" + kLeft + "C" + kEnter, "AC"},
        NameCase{"BackspaceWithNothingTyped", kBackspace + kBackspace + "AC" + kEnter, "AC"},
        NameCase{"OtherArrowsAndEscapeAreIgnored", "A" + kUp + kDown + kRight + kEsc + "C" + kEnter,
                 "AC"},
        NameCase{"BlanksAndUnderscoresAsTyped", " A_B " + kEnter, " A_B "},
        NameCase{"TheThirtiethCharacterIsIgnored", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123" + kEnter,
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ012"},
        NameCase{"AnEmptyNameIsNotFound", kEnter + "z", ""},
        NameCase{"AMissingFileIsNotFound", "MISSING.GBR" + kEnter + "z", ""},
        NameCase{"ADirectoryIsNotFound", "FOLDER" + kEnter + "z", ""},
        NameCase{"AFifoIsNotFoundAndDoesNotBlock", "PIPE" + kEnter + "z", ""},
        NameCase{"TheCaseIsKept", "top_l.gbr" + kEnter + kEnter, ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

struct FieldCase {
    const char* name;
    std::string keys;   // after Enter
    std::string field;  // the 30 cells from column 9
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class EditorNameFieldTest : public PlotFileEditorTest,
                            public testing::WithParamInterface<FieldCase> {};

// The script ends inside name entry, or at the wait under "File not Found", so the field is seen
// before the list loop draws the row again. The bar's cells keep foreground 12 throughout, message
// included.
TEST_P(EditorNameFieldTest, ShowsTheTypedTextAndTheCursorMark) {
    runUntilKeysEnd(kEnter + GetParam().keys);
    EXPECT_EQ(bytesAt(screen(), 5, 9, 30), GetParam().field);
    for (int column = 4; column <= 38; ++column)
        EXPECT_EQ(cellAt(screen(), 5, column).foreground, 12);
    EXPECT_EQ(bytesAt(screen(), 5, 4, 5), "  1: ");
    EXPECT_EQ(cellAt(screen(), 5, 39), (Cell{0xB3, 1, 3}));
}

// The text may have at most 30 characters: the subtraction is unsigned, so a longer one would wrap
// to a huge count and make the string constructor throw.
std::string field(const std::string& text) {
    return text + std::string(30 - text.size(), ' ');
}

// After 29 characters the mark stands in the thirtieth cell, column 38, and "3" is ignored; a
// backspace then drops the "2" and puts the mark in its cell. The message starts in column 15,
// hence the six blanks counted from column 9.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorNameFieldTest,
    testing::Values(FieldCase{"AnEmptyField", "", field("_")},
                    FieldCase{"TwoCharacters", "AB", field("AB_")},
                    FieldCase{"BackspaceLetsTheMarkCoverTheLast", "AB" + kBackspace, field("A_")},
                    FieldCase{"LeftArrowTwice", "ABC" + kLeft + kLeft, field("A_")},
                    FieldCase{"BackspaceWithNothingTypedStaysAtColumnNine", kBackspace, field("_")},
                    FieldCase{"TheFieldHoldsTwentyNine", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ012_"},
                    FieldCase{"BackspaceAfterAFullField",
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123" + kBackspace,
                              field("ABCDEFGHIJKLMNOPQRSTUVWXYZ01_")},
                    FieldCase{"NotFoundUntilAKey", "NOPE" + kEnter, field("      File not Found")}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(PlotFileEditorTest, NotFoundLeavesTheEntryEmptyAfterAKey) {
    // The "z" is used up by the message. The list loop then draws the row from the emptied entry,
    // which also removes the message.
    runUntilKeysEnd(kEnter + "NOPE" + kEnter + "z");
    EXPECT_EQ(table()[1].gerberPath, "");
    EXPECT_EQ(bytesAt(screen(), 5, 4, 35), "  1: " + std::string(30, ' '));
    EXPECT_EQ(barRow(), 5);
}

TEST_F(PlotFileEditorTest, TheVerifyQuestion) {
    runUntilKeysEnd(kEsc);
    // The width of 35 less two corners leaves 33 cells; the title with its blanks takes 8, and the
    // other 25 split into 13 on the left and 12 on the right.
    EXPECT_EQ(textAt(screen(), 20, 43, 35),
              "╔" + repeatGlyph("═", 13) + " Verify " + repeatGlyph("═", 12) + "╗");
    EXPECT_EQ(textAt(screen(), 21, 43, 35), "║ Start to Plot These File ?(Y/N) ║");
    EXPECT_EQ(textAt(screen(), 22, 43, 35), "╚" + repeatGlyph("═", 33) + "╝");
    EXPECT_EQ(cellAt(screen(), 20, 43), (Cell{0xC9, 15, 4}));
    EXPECT_EQ(cellAt(screen(), 22, 77), (Cell{0xBC, 15, 4}));
    EXPECT_EQ(cellAt(screen(), 21, 44), (Cell{' ', 14, 4}));
    EXPECT_EQ(cellAt(screen(), 21, 45), (Cell{'S', 14, 4}));
    // The question has 32 characters from column 44, so its yellow ends at column 75. Column 76 is
    // the inside of the box and still has the box's foreground.
    EXPECT_EQ(cellAt(screen(), 21, 75), (Cell{')', 14, 4}));
    EXPECT_EQ(cellAt(screen(), 21, 76), (Cell{' ', 15, 4}));
    EXPECT_EQ(cellAt(screen(), 21, 78), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen(), 22, 78), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen(), 20, 78).background, 7);
    for (int column = 44; column <= 78; ++column) {
        EXPECT_EQ(cellAt(screen(), 23, column), (Cell{' ', 0, 0})) << column;
    }
    EXPECT_EQ(cellAt(screen(), 23, 43).background, 7);
}

TEST_F(PlotFileEditorTest, AnyOtherAnswerRemovesTheQuestionAndTheEditorGoesOn) {
    runUntilKeysEnd(kEsc + "x" + kDown);
    // The wiped area is one row and one column larger than the box, so that its shadow goes too,
    // and it ends right before the title box's frame in column 79. The arrow after it shows that
    // the list takes keys again.
    for (int row = 20; row <= 23; ++row) {
        for (int column = 43; column <= 78; ++column) {
            EXPECT_EQ(cellAt(screen(), row, column), (Cell{' ', 1, 7})) << row << "," << column;
        }
        EXPECT_EQ(cellAt(screen(), row, 79), (Cell{0xB3, 1, 7}));
    }
    EXPECT_EQ(barRow(), 6);
}

struct AnswerCase {
    std::string answer;
    EditorResult result;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << "answer \"" << c.answer << '"';
}

class EditorVerifyAnswerTest : public PlotFileEditorTest,
                               public testing::WithParamInterface<AnswerCase> {};

TEST_P(EditorVerifyAnswerTest, YesPlotsAndNoClearsTheScreen) {
    // Mirror is switched on before the question, to show that changes made in the table survive
    // either answer.
    EXPECT_EQ(run(kRight + kEnter + kEsc + kEsc + GetParam().answer), GetParam().result);
    EXPECT_EQ(table()[1].options[kMirror], 1);
    if (GetParam().result == EditorResult::kPlot) {
        // The question stays on screen while the jobs start.
        EXPECT_EQ(cellAt(screen(), 21, 45), (Cell{'S', 14, 4}));
        return;
    }
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // ASSERT ends the test at the first wrong cell; with EXPECT a screen left uncleared
            // could report up to 24 x 80 = 1920 failures.
            ASSERT_EQ(cellAt(screen(), row, column), (Cell{' ', 15, 0})) << row << "," << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, EditorVerifyAnswerTest,
                         testing::Values(AnswerCase{"Y", EditorResult::kPlot},
                                         AnswerCase{"y", EditorResult::kPlot},
                                         AnswerCase{"N", EditorResult::kEndProgram},
                                         AnswerCase{"n", EditorResult::kEndProgram}));

TEST_F(PlotFileEditorTest, FillsSeveralEntriesAsTyped) {
    folder_.write("BOT.GBR", "*");
    // The bar moves by wrapping as well: three steps up from entry 3 pass 2 and 1 and land on 16,
    // and two steps down from there pass 1 and land on 2. On entry 3, up from option 1 goes to the
    // divisor, then to the D-code file, then to the wait.
    const std::string keys =
        // Entry 1: the top layer, mirrored and one inch to the right.
        kEnter + "TOP_L.GBR" + kEnter + kRight + kEnter + kDown + "++" + kEsc +
        // Entry 3: the bottom layer in hundredths, D-code file 16, no wait.
        kDown + kDown + kEnter + "BOT.GBR" + kEnter + kRight + kUp + "++" + kUp + "-" + kUp +
        kEnter + kLeft +
        // Entry 16: a normal-quality proof; a name that does not open is dropped on entry 2.
        kUp + kUp + kUp + kEnter + "AC" + kEnter + kRight + repeat(kDown, 4) + kEnter + kEsc +
        kDown + kDown + kEnter + "GONE" + kEnter + "z" + kRight + kDown + kDown + "-" + kEsc +
        kEsc + "Y";
    ASSERT_EQ(run(keys), EditorResult::kPlot);

    EXPECT_EQ(table()[1].gerberPath, "TOP_L.GBR");
    EXPECT_EQ(table()[1].options, (Options{0, 1, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(table()[3].gerberPath, "BOT.GBR");
    EXPECT_EQ(table()[3].options, (Options{0, 0, 0, 0, 0, 0, 1, 16, 100}));
    EXPECT_EQ(table()[16].gerberPath, "AC");
    EXPECT_EQ(table()[16].options, (Options{0, 0, 0, 0, 0, 1, 0, 1, 1}));
    // An entry without a file keeps the options set on it.
    EXPECT_EQ(table()[2].gerberPath, "");
    EXPECT_EQ(table()[2].options, (Options{0, 0, 0, -0.5f, 0, 0, 0, 1, 1}));
    for (int entry : {4, 5, 8, 15}) {
        EXPECT_EQ(table()[entry].gerberPath, "");
        EXPECT_EQ(table()[entry].options, kStartOptions);
    }
    EXPECT_EQ(bytesAt(screen(), 5, 5, 14), " 1: TOP_L.GBR ");
    EXPECT_EQ(bytesAt(screen(), 7, 5, 12), " 3: BOT.GBR ");
    EXPECT_EQ(bytesAt(screen(), 20, 5, 7), "16: AC ");
    EXPECT_EQ(barRow(), 6);
}

TEST_F(PlotFileEditorTest, ANameLongerThanItsRowShowsItsEndInsideThePanel) {
    // Names filled from a board job in another folder; a typed name is 29 at most.
    KpxContext& context = start(kConfirm);
    const std::string thirty = "boards/demo/out/top_copper.274";
    const std::string longer = "../../boards/demo/out/bottom_copper.274";
    context.plotFiles[1].gerberPath = thirty;
    context.plotFiles[2].gerberPath = longer;
    EXPECT_EQ(editPlotFiles(context), EditorResult::kPlot);
    EXPECT_EQ(bytesAt(screen(), 5, 5, 34), " 1: " + thirty);
    EXPECT_EQ(bytesAt(screen(), 6, 5, 34), " 2: ..s/demo/out/bottom_copper.274");
    EXPECT_EQ(cellAt(screen(), 6, 39), (Cell{0xB3, 1, 3}));
    // The table keeps the whole name.
    EXPECT_EQ(table()[2].gerberPath, longer);
}

TEST(CanOpenForReadingTest, OnlyARegularFileThatOpensCounts) {
    TempFolder folder;
    folder.write("PLAIN.GBR", "*");
    folder.write("EMPTY.GBR", "");
    std::filesystem::create_directory(folder.file("SUB"));
    ASSERT_EQ(::mkfifo(folder.file("PIPE").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.file("PLAIN.GBR"), folder.file("LINK.GBR"));

    EXPECT_TRUE(canOpenForReading(folder.file("PLAIN.GBR")));
    EXPECT_TRUE(canOpenForReading(folder.file("EMPTY.GBR")));
    // A link counts as the file it points to, because stat follows it.
    EXPECT_TRUE(canOpenForReading(folder.file("LINK.GBR")));
    EXPECT_FALSE(canOpenForReading(folder.file("MISSING.GBR")));
    EXPECT_FALSE(canOpenForReading(folder.file("PLAIN.GBR/")));
    EXPECT_FALSE(canOpenForReading(folder.file("SUB")));
    EXPECT_FALSE(canOpenForReading(folder.file("PIPE")));
    EXPECT_FALSE(canOpenForReading(""));
    // This device opens for reading without trouble; it is refused for not being a regular file.
    EXPECT_FALSE(canOpenForReading("/dev/null"));
}

TEST(CanOpenForReadingTest, AFileWithoutReadPermissionIsNotFound) {
    TempFolder folder;
    // The child may run under another user id, which needs search permission on the folder to
    // reach the files in it.
    ASSERT_EQ(::chmod(folder.path.c_str(), 0755), 0);
    const std::string name = folder.write("LOCKED.GBR", "*");
    const std::string open = folder.write("OPEN.GBR", "*");
    ASSERT_EQ(::chmod(name.c_str(), 0200), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
    // Root reads every file: the check runs in a child that gives root up first.
    const pid_t child = ::fork();
    if (child == 0) {
        // The exit status tells the outcomes apart: 3 when root could not be given up, 1 when the
        // locked file passed, 2 when the readable one did not, 0 when both are right. Without the
        // readable file, a folder closed to the child would look like a correct refusal. _exit
        // ends the child without running the test program's exit handlers or flushing its buffered
        // output a second time.
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        ::_exit(canOpenForReading(name) ? 1 : !canOpenForReading(open) ? 2 : 0);
    }
    // The start value -1 decodes neither as a normal exit nor as status 0, so a status that
    // waitpid never filled in cannot pass the checks below.
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
