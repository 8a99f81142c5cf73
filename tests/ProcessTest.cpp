/*
 * Tests that ovra::test::run turns a sanitizer report in a child's error output into a nonfatal
 * test failure whatever the exit code, while other error output is left to the test.
 */
#include "tests/support/Process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{
    // Runs the script through /bin/sh -c.
    ovra::test::Process::Options shell (const char* script)
    {
        ovra::test::Process::Options options;
        options.command = { "/bin/sh", "-c", script };
        return options;
    }
}

// In the sanitized build a report of a program that a test started fails that test, whatever the
// test itself checks; these stand in for such reports.
TEST (Process, AChildsAddressSanitizerReportFailsTheTest)
{
    // The child exits with 0, yet the report alone fails the test.
    EXPECT_NONFATAL_FAILURE (ovra::test::run (shell ("echo '==7==ERROR: AddressSanitizer: heap-buffer-overflow' >&2; exit 0")),
                             "heap-buffer-overflow");
}

TEST (Process, AChildsLeakReportFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE (ovra::test::run (shell ("echo 'first line' >&2; echo '==7==ERROR: LeakSanitizer: detected memory leaks' >&2")),
                             "detected memory leaks");
}

TEST (Process, AChildsUndefinedBehaviourReportFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE (ovra::test::run (shell ("echo 'app/X.cpp:1:2: runtime error: signed integer overflow' >&2; exit 1")),
                             "signed integer overflow");
}

TEST (Process, OtherErrorsAreTheTestsToJudge)
{
    const auto outcome = ovra::test::run (shell ("echo 'ovra-vandrel: an error of its own' >&2; exit 1"));
    EXPECT_EQ (outcome.exitCode, 1);
    // No sanitizer report is found, so the test itself judges exit code 1.
    EXPECT_EQ (ovra::test::sanitizerReportIn (outcome.errors), "");
}

TEST (Process, AReportIsQuotedFromItsFirstLine)
{
    // The quote starts at the report's first line and runs to the end, so later lines such as
    // stack frames are kept.
    EXPECT_EQ (ovra::test::sanitizerReportIn ("before\n==1==ERROR: LeakSanitizer: leaks\n#0 x\n"),
               "==1==ERROR: LeakSanitizer: leaks\n#0 x\n");
    EXPECT_EQ (ovra::test::sanitizerReportIn ("a.cpp:3:4: runtime error: x"), "a.cpp:3:4: runtime error: x");
}
