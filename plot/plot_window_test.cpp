#include "plot/plot_window.h"

#include <gtest/gtest.h>

#include "platform/error_report.h"
#include "tests/support/key_pipe.h"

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
    EXPECT_EQ(cellAt(screen, 3, 32), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 18, 32), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 19, 4), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 19, 32), (Cell{' ', 0, 0}));
    struct Label {
        int row, column;
        const char* text;
    };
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
    EXPECT_EQ(bytesAt(screen, 6, 19, 4), " 42 ");
    EXPECT_EQ(state.stopRequested, 1);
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
    state.shutterOpen = 1;
    EXPECT_EQ(operatorCheck(second, state, 0), OperatorAnswer::kGoOn);
    EXPECT_EQ(state.stopRequested, 1);
}

}  // namespace
