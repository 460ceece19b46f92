#include "platform/error_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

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

TEST(ErrorReportTest, EveryCodeHasItsOwnNumber) {
    std::set<int> numbers;
    for (int code = 0; code <= static_cast<int>(ErrorCode::kNoApertureClass); ++code) {
        const ErrorText text = errorText(static_cast<ErrorCode>(code));
        EXPECT_NE(text.number, 99) << code;
        EXPECT_TRUE(numbers.insert(text.number).second) << code;
    }
}

}  // namespace
