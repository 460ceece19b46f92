#include "driver/settings_file.h"

#include <gtest/gtest.h>

#include "platform/error_report.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_items_fixture.h"

namespace {

// A settings text: the three numbers, the title item as written, then the 133
// aperture numbers 1, 2, 3, ... (class 1 column 1 is 1, class 19 column 7 is 133).
std::string settingsText(const std::string& title, int apertureItems = 133) {
    std::string text = "1, 16000, 11000\r\n" + title + "\r\n";
    for (int n = 1; n <= apertureItems; ++n)
        text += std::to_string(n) + (n % 7 ? "," : "\r\n");
    return text;
}

Settings settingsFrom(const std::string& text) {
    TextItemReader reader = textItemsFrom(text, "kpx.inf");
    return readSettings(reader);
}

TEST(SettingsFileTest, ReadsTheItemsInOrder) {
    const Settings settings = settingsFrom(settingsText("\"Plot room, bay 2\""));
    EXPECT_EQ(settings.serialPort, 1);
    EXPECT_EQ(settings.scaleSpanX, 16000);
    EXPECT_EQ(settings.scaleSpanY, 11000);
    EXPECT_EQ(settings.siteTitle, "Plot room, bay 2");
    EXPECT_EQ(settings.apertureTable[1][1], 1);
    EXPECT_EQ(settings.apertureTable[1][7], 7);
    EXPECT_EQ(settings.apertureTable[2][1], 8);
    EXPECT_EQ(settings.apertureTable[19][7], 133);
}

TEST(SettingsFileTest, AnUnquotedTitleStopsAtItsComma) {
    // The rest of the line is taken as the first column of class 1, and every later
    // item moves on by one; the last aperture number is then the 137th item.
    const Settings settings = settingsFrom(settingsText("Plot room, 350", 132));
    EXPECT_EQ(settings.siteTitle, "Plot room");
    EXPECT_EQ(settings.apertureTable[1][1], 350);
    EXPECT_EQ(settings.apertureTable[1][2], 1);
    EXPECT_EQ(settings.apertureTable[19][7], 132);
}

TEST(SettingsFileTest, FailuresNameTheFile) {
    const TempFolder folder;
    struct Case {
        std::string text;  // empty: no file at all
        ErrorCode code;
        std::string reason;
    };
    for (const Case& c :
         {Case{"", ErrorCode::kCannotOpen, "No such file or directory"},
          Case{settingsText("Title", 132), ErrorCode::kTooFewItems, "it holds 136 items, not 137"},
          Case{"1,1E39,5,Title\r\n", ErrorCode::kNumberTooLarge, "item 2"}}) {
        if (!c.text.empty()) folder.write("kpx.inf", c.text);
        try {
            loadSettings(folder.file("kpx.inf"));
            ADD_FAILURE() << c.reason;
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.subject, folder.file("kpx.inf"));
            EXPECT_EQ(error.reason, c.reason);
        }
    }
}

}  // namespace
