/*
 * Runs namesBoardJob over a table of arguments, each paired with the answer expected.
 */
#include "platform/program_main.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct ArgumentCase {
    std::string_view argument;
    bool boardJob;
};

TEST(ProgramMainTest, OnlyANameEndingInJobIsTakenForABoardJob) {
    // A leading dash refuses "-x.job", while "./-x.job" passes; ".job" has no name before the
    // ending, and "board.JOB" fails on case.
    const ArgumentCase cases[] = {
        {"board.job", true},       {"out/board.job", true},  {"./-x.job", true},
        {"/tmp/demo/a.job", true}, {".job", false},          {"board.pcb", false},
        {"top.gbr", false},        {"board.job.bak", false}, {"board.JOB", false},
        {"-x.job", false},         {"--board.job", false},   {"", false},
    };
    for (const ArgumentCase& c : cases)
        EXPECT_EQ(namesBoardJob(c.argument), c.boardJob) << c.argument;
}

}  // namespace
