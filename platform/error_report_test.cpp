#include "platform/error_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

namespace {

TEST(ErrorReportTest, OneLineNamesNumberSubjectReasonAndStep) {
    EXPECT_EQ(errorReportLine("ktx", systemError(ErrorCode::kCannotOpen, "ktx.inf", ENOENT,
                                                 "loading the D-code shapes")),
              "ktx: error 1: cannot open \"ktx.inf\": No such file or directory (loading the "
              "D-code shapes)");
    EXPECT_EQ(errorReportLine(
                  "kpx", FatalError(ErrorCode::kKeyboardEnded, "", "", "editing the plot files")),
              "kpx: error 7: keyboard input ended (editing the plot files)");
    EXPECT_EQ(errorReportLine("kpx", FatalError(ErrorCode::kNumberTooLarge, "top.gbr", "", "")),
              "kpx: error 5: number too large in \"top.gbr\"");
}

TEST(ErrorReportTest, ControlBytesOfANameDoNotReachTheTerminal) {
    EXPECT_EQ(errorReportLine("ktx", FatalError(ErrorCode::kCannotOpen, "a\x1b[2Jb\n", "", "")),
              "ktx: error 1: cannot open \"a\\x1B[2Jb\\x0A\"");
}

// What the terminal would act on is shown as \xNN: C0 controls, DEL, the C1 controls
// (U+0080..U+009F, as UTF-8 and as bare bytes) and anything that is not well-formed
// UTF-8. Well-formed text, accents and box glyphs included, stays as typed.
TEST(ErrorReportTest, OnlyWellFormedPrintableUtf8ReachesTheTerminal) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"caf\xC3\xA9.gbr", "caf\xC3\xA9.gbr"},                            // é stays
        {"\xE2\x94\x8C\xF0\x9F\x98\x80", "\xE2\x94\x8C\xF0\x9F\x98\x80"},  // ┌ and an emoji
        {"a\xC2\x9B"
         "2Jb",
         "a\\xC2\\x9B2Jb"},            // CSI as U+009B
        {"a\xC2\x85", "a\\xC2\\x85"},  // NEL
        {"a\xC2\xA0", "a\xC2\xA0"},    // no-break space stays
        {"\x9B"
         "2J",
         "\\x9B2J"},                                   // a bare C1 byte
        {"\xC3", "\\xC3"},                             // cut short at the end
        {"\xC3(", "\\xC3("},                           // no continuation byte
        {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xFF\x7F", "\\xFF\\x7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorReportLine("ktx", FatalError(ErrorCode::kCannotOpen, c.name, "", "")),
                  "ktx: error 1: cannot open \"" + c.shown + "\"")
            << c.shown;
    }
    EXPECT_EQ(errorReportLine("kpx", FatalError(ErrorCode::kCannotRead, "", "a\x1b]0;x", "")),
              "kpx: error 2: cannot read: a\\x1B]0;x");
}

TEST(ErrorReportTest, EveryCodeHasItsOwnNumber) {
    std::set<int> numbers;
    for (int code = 0; code <= static_cast<int>(ErrorCode::kBoardJob); ++code) {
        const ErrorText text = errorText(static_cast<ErrorCode>(code));
        EXPECT_NE(text.number, 99) << code;
        EXPECT_TRUE(numbers.insert(text.number).second) << code;
    }
}

}  // namespace
