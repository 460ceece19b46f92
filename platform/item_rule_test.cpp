#include "platform/item_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

// Bytes in memory as a source, noting the furthest place looked at.
struct TextBytes {
    std::string text;
    std::size_t at = 0;
    std::size_t looked = 0;  // one past the furthest byte peeked

    int peek() {
        if (at >= text.size()) return -1;
        looked = std::max(looked, at + 1);
        return static_cast<unsigned char>(text[at]);
    }
    void take() { ++at; }
};

using Items = std::vector<std::string>;

// Every item of `text`, of one kind, up to the end of the input.
Items allItems(const std::string& text, bool numbers) {
    TextBytes bytes{text};
    Items items;
    for (int n = 0; n < 16; ++n) {
        const std::optional<std::string> item =
            numbers ? takeNumberItem(bytes) : takeTextItem(bytes);
        if (!item) break;
        items.push_back(*item);
    }
    return items;
}

TEST(ItemRuleTest, EachLineEndEndsOneItem) {
    struct Case {
        std::string text;
        Items items;
    };
    const std::vector<Case> cases = {
        {"1\r\n2", {"1", "2"}},
        {"1\n2", {"1", "2"}},
        {"1\r2", {"1", "2"}},
        {"1  \r\n2", {"1", "2"}},
        {"1\r\n", {"1"}},
        {"1\r", {"1"}},
        {"1\n", {"1"}},
        // A second line end, of whatever kind, is an empty item.
        {"1\r\n\r\n2", {"1", "", "2"}},
        {"1\r\n\n2", {"1", "", "2"}},
        {"1\n\n2", {"1", "", "2"}},
        {"1\n\r2", {"1", "", "2"}},
        {"1\r\r2", {"1", "", "2"}},
        {"1\r\r\n2", {"1", "", "2"}},
        {"1,\r\n2", {"1", "", "2"}},
        {"\r\n1", {"", "1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allItems(c.text, true), c.items)
            << "numbers of " << testing::PrintToString(c.text);
        // Text items end at the same line ends.
        std::string lettered = c.text;
        std::replace(lettered.begin(), lettered.end(), '1', 'a');
        std::replace(lettered.begin(), lettered.end(), '2', 'b');
        Items texts = c.items;
        for (std::string& item : texts) {
            std::replace(item.begin(), item.end(), '1', 'a');
            std::replace(item.begin(), item.end(), '2', 'b');
        }
        if (c.text.find("  ") != std::string::npos) texts[0] += "  ";  // blanks stay in a text
        EXPECT_EQ(allItems(lettered, false), texts)
            << "texts of " << testing::PrintToString(lettered);
    }
}

// A reader on a line gets the next answer's bytes only when the plotter sends them:
// after an item the rule looks at no byte it does not need to end that item.
TEST(ItemRuleTest, LooksNoFurtherThanTheItemNeeds) {
    struct Case {
        std::string text;  // one item, then "X", the start of what comes next
        std::size_t taken;
        std::size_t looked;
    };
    const std::vector<Case> cases = {
        {"5,X", 2, 2},
        {"5\nX", 2, 2},
        {"5\r\nX", 3, 3},
        {"5\rX", 2, 3},  // the byte after a CR may be its LF
        {"5  ,X", 4, 4},
        {"  -12.5\r\nX", 9, 9},
        {std::string(255, '7') + "X", 255, 255},  // a full item ends without a look further
    };
    for (const Case& c : cases) {
        TextBytes bytes{c.text};
        const std::optional<std::string> item = takeNumberItem(bytes);
        ASSERT_TRUE(item.has_value()) << c.text;
        EXPECT_EQ(bytes.at, c.taken) << testing::PrintToString(c.text);
        EXPECT_EQ(bytes.looked, c.looked) << testing::PrintToString(c.text);
    }
}

}  // namespace
