/*
 * Feeds the program one script of console commands and checks that the answers come back in the
 * order of the commands, with the error messages standing between the values.
 */
#include <gtest/gtest.h>

#include "tests/common/uProgramRun.h"

namespace app::test {
namespace {
// The shell answers calc with the value, or with the reader's messages as an error, and goes on.
TEST(TCalcCommand, AnswersThroughTheProgram)
{
    TProgramHome         home;
    const TProgramResult result =
        home.Run({}, "calc 40*60\ncalc 1:30:00\ncalc (1; 2) + 1\ncalc abc\ncalc Skew(1;2;4)\ncalc 1/7*7\ncalc Pi2\n"
                     "calc e2\ncalc 1;2;3\ncalc 8761:00:00\nhelp calc\nquit\n");
    const std::string& output     = result.Output + result.Errors;
    const char*        expected[] = { "2400", "5400", "2; 2", "(1, 1..4): Undeclared identifier 'abc'",
                                      "\n0.381801774160606263835076401257\n", "\n1\n",
                                      "(1, 1..4): Undeclared identifier 'Pi2'", "(1, 1..3): Undeclared identifier 'e2'",
                                      "\n1; 2; 3\n", "Value 31539600 out of range 0..31536000",
                                      "Evaluates an expression" };
    // Each search starts where the previous match began, not behind it, because neighbouring
    // entries may share a line break: the one that ends the Skew value can also be the one that
    // starts the line with 1. An answer that comes too early is not found.
    std::size_t at = 0;
    for (const char* line : expected) {
        const std::size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " not found after position " << at << " in:\n" << output;
        at = found;
    }
    EXPECT_EQ(result.ExitCode, 0);
}
}  // namespace
}  // namespace app::test
