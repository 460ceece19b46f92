/*
 * Draws the job panel on a recorded screen and checks its texts, colours and the commands that
 * prepare the plotter. PanelFixture supplies one plot file and a plot size that fits the window; a
 * test changes an option, a setting or an extent, calls show, and reads the cells back. The
 * warning row is tested through plotLargerThanWindow as well as on the screen, so that the
 * decision and its display are held together.
 */
#include "driver/job_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/plot_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

struct PanelFixture : PlotFixture {
    PanelFixture() {
        context.plotFiles[1].gerberPath = "top.gbr";
        context.prescanStats.maxX = 2500;
        context.prescanStats.maxY = 1800;
    }
    // Returns the commands sent by this call; the drawing stays on the screen for the checks that
    // follow.
    std::string show() {
        showJobPanel(context);
        return takeSent();
    }
    std::string cells(int row, int column, int length) {
        return bytesAt(context.console.screen, row, column, length);
    }
};

TEST(JobPanelTest, FrameAndValuesInRedOnLightGrey) {
    PanelFixture panel;
    // File 1's entry is copied to row 3, so both the number shown and the entry read must follow
    // currentFile; the fixture's usual file would not tell them apart.
    panel.context.currentFile = 3;
    panel.context.plotFiles[3] = panel.context.plotFiles[1];
    panel.show();
    const Screen& screen = panel.context.console.screen;

    // With the options at 0, Mirror reads "No", but Hole in Pad and Wait read "Yes" and Quality
    // "Final". A divisor of 1 adds no point to the date format.
    const std::string frame[] = {
        "╔═════════════════════════════════════╗", "║  File No.      :  3                 ║",
        "║  Gerber File   :  top.gbr           ║", "║  Plot Type     :  Gerber Photo Plot ║",
        "║  Device        :  Serial Port 2     ║", "║  Plot Size     :  2500 x 1800  mils ║",
        "║  Mirror        :  No                ║", "║  X Offset      :  0            inch ║",
        "║  Y Offset      :  0            inch ║", "║  Hole in Pad   :  Yes               ║",
        "║  Quality       :  Final             ║", "║  Wait          :  Yes               ║",
        "║  D_code File   :  D_code.01         ║", "║  Date Format   :  xxxxx             ║",
        "╚═════════════════════════════════════╝",
    };
    for (int row = 2; row <= 16; ++row) {
        EXPECT_EQ(textAt(screen, row, 40, 39), frame[row - 2]) << row;
        for (int column = 40; column <= 78; ++column) {
            const Cell cell = cellAt(screen, row, column);
            EXPECT_EQ(cell.foreground, 4) << row << "," << column;
            EXPECT_EQ(cell.background, 7) << row << "," << column;
        }
    }
    // The title box is drawn first, and the panel leaves the left half to the windows.
    EXPECT_EQ(cellAt(screen, 1, 9), (Cell{'K', 4, 7}));
    EXPECT_EQ(cellAt(screen, 10, 39), (Cell{' ', 1, 7}));
    // Column 79 is the title box's right edge; the panel ends one column before it.
    EXPECT_EQ(cellAt(screen, 10, 79), (Cell{0xB3, 1, 7}));
    // The plot fits the window, so the warning row keeps the title box's blank.
    EXPECT_EQ(cellAt(screen, 17, 40), (Cell{' ', 1, 7}));
}

TEST(JobPanelTest, NumbersCarryTheirBlanks) {
    PanelFixture panel;
    panel.setOption(kXOffsetInch, 0.5f);
    panel.setOption(kYOffsetInch, -1.25f);
    panel.show();
    // A number starts at column 59 with a blank or a minus and ends with a blank, so its digits
    // line up with the texts at column 60. The blanks around the "x" belong to the two numbers: "
    // 2500 " + "x" + " 1800 " fills 13 cells.
    EXPECT_EQ(panel.cells(3, 59, 3), " 1 ");
    EXPECT_EQ(panel.cells(7, 59, 13), " 2500 x 1800 ");
    EXPECT_EQ(panel.cells(9, 59, 4), " .5 ");
    EXPECT_EQ(panel.cells(10, 59, 7), "-1.25  ");
}

TEST(JobPanelTest, GerberPathShowsItsLast18Characters) {
    // The last path has 31 characters; dropping the first 13 leaves "nel/top_copper.gbr", so the
    // cut may fall inside a folder's name.
    const struct {
        std::string path, shown;
    } cases[] = {
        {"top.gbr", "top.gbr           "},
        {"exactly18chars.gbr", "exactly18chars.gbr"},
        {"/work/jobs/panel/top_copper.gbr", "nel/top_copper.gbr"},
    };
    for (const auto& c : cases) {
        PanelFixture panel;
        panel.context.plotFiles[1].gerberPath = c.path;
        panel.show();
        EXPECT_EQ(panel.cells(4, 60, 18), c.shown) << c.path;
        // Eighteen characters from column 60 end at 77. 0xBA, the "║" of code page 437, must still
        // stand at 78, where a longer text would overwrite it.
        EXPECT_EQ(panel.cells(4, 78, 1), "\xBA") << c.path;
    }
}

TEST(JobPanelTest, DeviceFollowsTheSerialPort) {
    // Only 1 selects the first port; every other value is shown as the second.
    const struct {
        float serialPort;
        const char* shown;
    } cases[] = {
        {1, "Serial Port 1"}, {0, "Serial Port 2"}, {2, "Serial Port 2"}, {3, "Serial Port 2"}};
    for (const auto& c : cases) {
        PanelFixture panel;
        panel.context.settings.serialPort = c.serialPort;
        panel.show();
        EXPECT_EQ(panel.cells(6, 60, 13), c.shown) << c.serialPort;
    }
}

TEST(JobPanelTest, OptionTexts) {
    // The yes/no texts depend only on whether the value is 0, so -2, 5 and 0.5 read the same as 1.
    // The date format gains one point for each factor of ten in the divisor.
    const struct {
        int option;
        float value;
        int row;
        std::string shown;  // padded with the blanks that must follow it
    } cases[] = {
        {kMirror, 0, 8, "No  "},
        {kMirror, 1, 8, "Yes "},
        {kMirror, -2, 8, "Yes "},
        {kHoleInPad, 0, 11, "Yes "},
        {kHoleInPad, 1, 11, "No  "},
        {kHoleInPad, 5, 11, "No  "},
        {kQuality, 0, 12, "Final  "},
        {kQuality, 1, 12, "Normal "},
        {kWaitAtPlotter, 0, 13, "Yes "},
        {kWaitAtPlotter, 1, 13, "No  "},
        {kWaitAtPlotter, 0.5f, 13, "No  "},
        {kDcodeFileNumber, 1, 14, "D_code.01 "},
        {kDcodeFileNumber, 16, 14, "D_code.16 "},
        {kCoordinateDivisor, 1, 15, "xxxxx    "},
        {kCoordinateDivisor, 10, 15, "xxxxx.   "},
        {kCoordinateDivisor, 100, 15, "xxxxx..  "},
        {kCoordinateDivisor, 1000, 15, "xxxxx... "},
    };
    for (const auto& c : cases) {
        PanelFixture panel;
        panel.setOption(c.option, c.value);
        panel.show();
        EXPECT_EQ(panel.cells(c.row, 60, static_cast<int>(c.shown.size())), c.shown)
            << "option " << c.option << " = " << c.value;
    }
}

// The window is 16000 by 11000 mils (the fixture's spans); the plot reaches as far as its
// largest X and Y with the offsets added, and the row under the panel says so when that
// lies past the window, in white on red, as wide as the panel.
TEST(JobPanelTest, ARowUnderThePanelSaysWhenThePlotIsLargerThanTheWindow) {
    // The window's edge itself still fits, since the comparison is strict. Offsets count 1000 mils
    // to the inch: 15000 with 1 inch gives exactly 16000 and fits, with 1.25 inch it gives 16250
    // and does not, and 17000 with -1 inch is back at 16000. One axis beyond its span is enough.
    const struct {
        float maxX, maxY, xOffset, yOffset;
        bool larger;
    } cases[] = {
        {2500, 1800, 0, 0, false},        {16000, 11000, 0, 0, false},
        {16000.5f, 1800, 0, 0, true},     {2500, 11001, 0, 0, true},
        {15000, 1800, 1, 0, false},       {15000, 1800, 1.25f, 0, true},
        {2500, 10000, 0, 1.5f, true},     {17000, 1800, -1, 0, false},
        {180000, 140000, 0, 0, true},
    };
    for (const auto& c : cases) {
        PanelFixture panel;
        panel.context.prescanStats.maxX = c.maxX;
        panel.context.prescanStats.maxY = c.maxY;
        panel.setOption(kXOffsetInch, c.xOffset);
        panel.setOption(kYOffsetInch, c.yOffset);
        EXPECT_EQ(plotLargerThanWindow(panel.context.settings, panel.context.plotFiles[1],
                                       panel.context.prescanStats),
                  c.larger)
            << c.maxX << " x " << c.maxY << " offsets " << c.xOffset << ", " << c.yOffset;
        panel.show();
        const Screen& screen = panel.context.console.screen;
        if (!c.larger) {
            // Without the warning the row must not even be recoloured.
            EXPECT_EQ(cellAt(screen, 17, 40), (Cell{' ', 1, 7})) << c.maxX << " x " << c.maxY;
            continue;
        }
        EXPECT_EQ(textAt(screen, 17, 40, 39), " Larger than window 16000 x 11000 mils ");
        for (int column = 40; column <= 78; ++column) {
            EXPECT_EQ(cellAt(screen, 17, column).foreground, 15) << column;
            EXPECT_EQ(cellAt(screen, 17, column).background, 4) << column;
        }
        // The frame and the title box around it stay as they were.
        EXPECT_EQ(cellAt(screen, 17, 39), (Cell{' ', 1, 7}));
        EXPECT_EQ(cellAt(screen, 17, 79), (Cell{0xB3, 1, 7}));
    }
}

TEST(JobPanelTest, TheWindowIsShownInWholeMilsAndCutToThePanel) {
    PanelFixture panel;
    // Both spans are rounded to whole mils for display, while the comparison uses them as they
    // are: 18000 lies beyond 16311.02.
    panel.context.settings.scaleSpanX = 16311.02f;
    panel.context.settings.scaleSpanY = 11102.36f;
    panel.context.prescanStats.maxX = 18000;
    panel.show();
    EXPECT_EQ(textAt(panel.context.console.screen, 17, 40, 39),
              " Larger than window 16311 x 11102 mils ");

    PanelFixture wide;
    // A float this large moves in steps of 131072, so the nearest one is 1234567954432, and that
    // is the number shown. Height and unit no longer fit: the text is cut after 39 cells, in the
    // middle of "11000".
    wide.context.settings.scaleSpanX = 1234567890123.f;
    wide.context.prescanStats.maxX = 1e13f;
    wide.show();
    EXPECT_EQ(textAt(wide.context.console.screen, 17, 40, 39),
              " Larger than window 1234567954432 x 110");
    // The cut text ends at column 78 and leaves the title box's edge alone.
    EXPECT_EQ(cellAt(wide.context.console.screen, 17, 79), (Cell{0xB3, 1, 7}));
}

// IN restores the plotter's defaults, so the scaling has to follow it. IP and SC name the same
// ranges, which makes one user unit one plotter unit. Any nonzero mirror value, negative ones too,
// starts at the right-hand end of X, 17272; only 0 starts at the origin.
TEST(JobPanelTest, InitialisesThePlotterAtTheStartCorner) {
    const struct {
        float mirror;
        const char* corner;
    } cases[] = {
        {0, "PU;PA0,0;"}, {1, "PU;PA17272,0;"}, {2, "PU;PA17272,0;"}, {-1, "PU;PA17272,0;"}};
    for (const auto& c : cases) {
        PanelFixture panel;
        panel.setOption(kMirror, c.mirror);
        EXPECT_EQ(panel.show(),
                  std::string("DF;IN;IM;IP0,0,17272,11880;SC0,17272,0,11880;") + c.corner)
            << c.mirror;
    }
}

}  // namespace
