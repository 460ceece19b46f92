/*
 * Sends eight codes over one link and compares the joined text, so an unwanted command for 49,
 * 50.5 or 55 would show.
 */
#include "plot/character_size.h"

#include <gtest/gtest.h>

#include "tests/support/plot_fixture.h"

namespace {

TEST(CharacterSizeTest, FiveSizesAndExactCodesOnly) {
    PlotFixture fixture;
    for (const float code : {49.0f, 50.0f, 50.5f, 51.0f, 52.0f, 53.0f, 54.0f, 55.0f}) {
        setCharacterSize(fixture.context, code);
    }
    EXPECT_EQ(fixture.takeSent(),
              "SI0.282,0.212;SI0.705,0.530;SI1.410,1.060;SI2.115,1.590;SI2.820,2.120;");
}

}  // namespace
