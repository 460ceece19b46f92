#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Utf8Test, LengthOfTheCharacterAtAPlace) {
    struct Case {
        std::string text;
        std::size_t at;
        std::size_t length;
        bool begun;  // a start that more bytes could finish
    };
    const std::vector<Case> cases = {
        {"a", 0, 0, false},                 // ASCII is no character of several bytes
        {"\xC3\xA9", 0, 2, false},          // e acute
        {"x\xE2\x96\x91y", 1, 3, false},    // a shade glyph inside a text
        {"\xF0\x9F\x98\x80", 0, 4, false},  // past the basic plane
        {"\xC3", 0, 0, true},               // cut: the rest may come
        {"\xE2\x96", 0, 0, true},
        {"\xF0\x9F\x98", 0, 0, true},
        {"\xE2x", 0, 0, false},             // broken by a byte that cannot go on
        {"\xA9", 0, 0, false},              // a stray continuation byte
        {"\xC0\xAF", 0, 0, false},          // overlong
        {"\xE0\x9F\xBF", 0, 0, false},      // overlong below U+0800
        {"\xF0\x8F\xBF\xBF", 0, 0, false},  // overlong below U+10000
        {"\xED\xA0\x80", 0, 0, false},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0, false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0, false},
        {"\xFF", 0, 0, false},
        {"\xC3\xA9", 2, 0, false},  // past the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.text, c.at), c.length) << testing::PrintToString(c.text);
        EXPECT_EQ(utf8Begun(c.text, c.at), c.begun) << testing::PrintToString(c.text);
    }
}

}  // namespace
