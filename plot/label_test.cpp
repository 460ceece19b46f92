#include "plot/label.h"

#include <gtest/gtest.h>

#include "tests/support/plot_fixture.h"

namespace {

TEST(LabelTest, DirectionTextAndReset) {
    PlotFixture fixture;
    struct Case {
        std::string text;
        float m;
        std::string sent;
    };
    for (const Case& c : {
             Case{"G56S10HELLO*", 0, "DR 1000, 0;LBHELLO*\x03;DR1,0;"},
             // Without an M word the direction is very nearly horizontal.
             Case{"G56S10HELLO*", 100,
                  "DR 999.999619250709, .8726387781366733;LBHELLO*\x03;DR1,0;"},
             Case{"G58 TITLE*", 0, "DR 1000, 0;LB8 TITLE*\x03;DR1,0;"},
             Case{"G56S10", 0, "DR 1000, 0;LB\x03;DR1,0;"},
             // A byte 3 in the text cannot end the label and smuggle in commands.
             Case{"G56S10A\x03;IN;*", 0, "DR 1000, 0;LBA;IN;*\x03;DR1,0;"},
         }) {
        writeLabel(fixture.context, c.text, c.m);
        EXPECT_EQ(fixture.takeSent(), c.sent) << c.text;
    }
}

}  // namespace
