/*
 * Checks the plot screen by what is left in its cells: characters, colours and cursor position,
 * with rows and columns counted from 1. The drawing tests use a bare Screen, which drawPlotWindow
 * fills before a field writer overwrites its part of it. The operatorCheck tests need a Console
 * joined to a KeyPipe by startTestConsole, and follow the stop request in a PlotState. Frames are
 * compared through textAt as box characters, while bytesAt compares the stored bytes and cellAt a
 * single cell as code, foreground and background.
 */
#include "plot/plot_window.h"

#include <gtest/gtest.h>

#include "platform/error_report.h"
#include "tests/support/key_pipe.h"
#include "tests/support/screen_checks.h"

namespace {

TEST(PlotWindowTest, WindowFrameLabelsAndShadow) {
    Screen screen;
    drawPlotWindow(screen);
    EXPECT_EQ(textAt(screen, 2, 3, 29), "┌───────────────────────────┐");
    EXPECT_EQ(textAt(screen, 3, 3, 29), "│       Photo Ploting       │");
    EXPECT_EQ(textAt(screen, 4, 3, 29), "├───────────────────────────┤");
    EXPECT_EQ(textAt(screen, 7, 3, 29), "│  - - - - - - - - - - - -  │");
    EXPECT_EQ(textAt(screen, 13, 3, 29), "│  - - - - - - - - - - - -  │");
    EXPECT_EQ(textAt(screen, 18, 3, 29), "└───────────────────────────┘");
    EXPECT_EQ(cellAt(screen, 5, 3), (Cell{0xB3, 1, 3}));
    EXPECT_EQ(cellAt(screen, 3, 11), (Cell{'P', 15, 3}));
    // The frame covers columns 3 to 31 and rows 2 to 18. Its shadow lies one column to the right
    // and one row down, so column 32 and row 19 from column 4 hold blanks in colour 0 on 0.
    EXPECT_EQ(cellAt(screen, 3, 32), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 18, 32), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 19, 4), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 19, 32), (Cell{' ', 0, 0}));
    struct Label {
        int row, column;
        const char* text;
    };
    // The gaps inside the last two labels are where showPosition writes: "Ploting X:" fills
    // columns 8 to 17, and the number starts at 19.
    for (const Label& l :
         {Label{6, 8, "Progress"}, Label{8, 8, "Arcs     :"}, Label{9, 8, "Flash    :"},
          Label{10, 8, "Tracks   :"}, Label{12, 8, "State"}, Label{14, 8, "Drift    :"},
          Label{15, 8, "Shutter  :"}, Label{16, 8, "Ploting X:       mils"},
          Label{17, 16, "Y:       mils"}}) {
        EXPECT_EQ(bytesAt(screen, l.row, l.column, static_cast<int>(std::string(l.text).size())),
                  l.text);
        EXPECT_EQ(cellAt(screen, l.row, l.column).foreground, 0);
        EXPECT_EQ(cellAt(screen, l.row, l.column).background, 3);
    }
}

// With the shutter closed, ESC brings up the question at once. The pipe holds no answer to it, so
// the wait ends in FatalError and the box is still on the screen to be compared.
TEST(PlotWindowTest, TheExitQuestionAsItWaits) {
    KeyPipe keys("\x1b");
    Console console;
    startTestConsole(console, keys);
    PlotState state;
    drawPlotWindow(console.screen);
    // The keys end while the question waits: the screen shows the question then.
    EXPECT_THROW(operatorCheck(console, state, 42), FatalError);
    const Screen& screen = console.screen;
    EXPECT_EQ(textAt(screen, 18, 40, 30), "╔══════════ Verify ══════════╗");
    EXPECT_EQ(textAt(screen, 19, 40, 30), "║    Exit Ploting ?(Y/S/N)   ║");
    EXPECT_EQ(textAt(screen, 20, 40, 30), "╚════════════════════════════╝");
    EXPECT_EQ(cellAt(screen, 18, 40), (Cell{0xC9, 15, 4}));
    EXPECT_EQ(bytesAt(screen, 19, 45, 21), "Exit Ploting ?(Y/S/N)");
    EXPECT_EQ(cellAt(screen, 19, 45), (Cell{'E', 14, 4}));
    EXPECT_EQ(cellAt(screen, 19, 70), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 20, 70), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 21, 41), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 21, 70), (Cell{' ', 0, 0}));
    // The 42 given to operatorCheck is already in the progress field while the question waits.
    EXPECT_EQ(bytesAt(screen, 6, 19, 4), " 42 ");
    // The request is recorded before an answer is known, so it stands although the call threw.
    EXPECT_EQ(state.stopRequested, 1);
}

// Each field writer: the cells it leaves, their colours, and where the cursor stands
// after it (the counters end with a line end).
struct FieldCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*write)(Screen&);
    int row, column;
    // Its length is also the field's width in the checks, so leading and trailing blanks count: "
    // 7 " stands for three cells.
    const char* cells;
    int foreground, background;
    // Not simply the column after the last cell: " 42 %" fills 19 to 23 and leaves the cursor at
    // 24, but "D10  " fills 20 to 24 and leaves it at 21.
    int cursorRow, cursorColumn;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of FieldCase; a
// failure then shows the case's name instead of raw bytes.
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class PlotWindowFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(PlotWindowFieldTest, WritesItsCellsOnly) {
    const FieldCase& field = GetParam();
    Screen screen;
    drawPlotWindow(screen);
    // The window's fields are 0 on 3, so a counter that wrote in the current colours instead of
    // setting its own would fail below.
    setColours(screen, 1, 7);  // the colours a cleared question leaves
    Screen before = screen;
    field.write(screen);
    const int length = static_cast<int>(std::string(field.cells).size());
    EXPECT_EQ(bytesAt(screen, field.row, field.column, length), field.cells);
    for (int c = field.column; c < field.column + length; ++c) {
        EXPECT_EQ(cellAt(screen, field.row, c).foreground, field.foreground) << c;
        EXPECT_EQ(cellAt(screen, field.row, c).background, field.background) << c;
        // Copies the field's new cells into the earlier picture, so that the last comparison can
        // differ only outside the field. Row and column become a 0-based index: row 6, column 19
        // is 5 * kScreenColumns + 18.
        before.cells[(field.row - 1) * kScreenColumns + c - 1] = cellAt(screen, field.row, c);
    }
    EXPECT_EQ(screen.row, field.cursorRow);
    EXPECT_EQ(screen.column, field.cursorColumn);
    EXPECT_EQ(screen.cells, before.cells);  // nothing outside the field changed
}

// The names become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Fields, PlotWindowFieldTest,
    testing::Values(
        FieldCase{"Progress", [](Screen& s) { showProgress(s, 42); }, 6, 19, " 42 %", 1, 7, 6, 24},
        FieldCase{"Arcs", [](Screen& s) { showArcCount(s, 7); }, 8, 19, " 7 ", 0, 3, 9, 1},
        FieldCase{"Flash", [](Screen& s) { showFlashCount(s, 1234); }, 9, 19, " 1234 ", 0, 3, 10,
                  1},
        FieldCase{"Tracks", [](Screen& s) { showTrackCount(s, 0); }, 10, 19, " 0 ", 0, 3, 11, 1},
        FieldCase{"DcodeSelecting", [](Screen& s) { showDcode(s, 10, DcodeForm::kSelecting); }, 14,
                  20, "D10  ", 1, 7, 14, 21},
        FieldCase{"DcodeSelected", [](Screen& s) { showDcode(s, 10, DcodeForm::kSelected); }, 14,
                  20, "D 10", 0, 3, 14, 24},
        FieldCase{"DcodeSelectedLong", [](Screen& s) { showDcode(s, 123, DcodeForm::kSelected); },
                  14, 20, "D123", 0, 3, 14, 24},
        FieldCase{"ShutterOpen", [](Screen& s) { showShutter(s, true); }, 15, 20, "Open ", 1, 7, 15,
                  25},
        FieldCase{"ShutterClosed", [](Screen& s) { showShutter(s, false); }, 15, 20, "Close", 0, 3,
                  15, 25}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(PlotWindowTest, APositionBlanksBothFieldsBeforeItIsWritten) {
    Screen screen;
    drawPlotWindow(screen);
    setColours(screen, 1, 7);
    // A long number first, to leave digits behind: -12345 fills columns 19 to 24, and " 5 " covers
    // only 19 to 21, so without the blanking "345" would remain after it.
    showPosition(screen, -12345, 67890);
    showPosition(screen, 5, 2500);
    EXPECT_EQ(bytesAt(screen, 16, 19, 7), " 5     ");
    EXPECT_EQ(bytesAt(screen, 17, 19, 7), " 2500  ");
    for (const int row : {16, 17}) {
        for (int column = 19; column <= 24; ++column) {
            EXPECT_EQ(cellAt(screen, row, column).foreground, 0) << row << "," << column;
            EXPECT_EQ(cellAt(screen, row, column).background, 3) << row << "," << column;
        }
    }
    EXPECT_EQ(screen.row, 17);
    EXPECT_EQ(screen.column, 25);
}

TEST(PlotWindowTest, KeysOtherThanEscAreDroppedOnePerBlock) {
    KeyPipe keys("ab");
    Console console;
    startTestConsole(console, keys);
    PlotState state;
    EXPECT_EQ(operatorCheck(console, state, 0), OperatorAnswer::kGoOn);
    EXPECT_EQ(operatorCheck(console, state, 0), OperatorAnswer::kGoOn);
    EXPECT_EQ(state.stopRequested, 0);
    // The shutter is open: ESC only asks to stop, the question waits.
    KeyPipe escape("\x1b");
    Console second;
    startTestConsole(second, escape);
    // With the shutter open the question is put off, so the call returns although the pipe has no
    // answer to give. The state still had stopRequested at 0, so the 1 comes from this ESC.
    state.head.shutterOpen = true;
    EXPECT_EQ(operatorCheck(second, state, 0), OperatorAnswer::kGoOn);
    EXPECT_EQ(state.stopRequested, 1);
}

}  // namespace
