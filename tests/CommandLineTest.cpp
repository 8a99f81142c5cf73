#include "app/CommandLine.h"

#include "tests/support/Cases.h"

#include <gtest/gtest.h>

using ovra::cli::Mode;

namespace
{
    struct CommandLineCase
    {
        const char* commandLine;    // as the framework hands it over: arguments joined by blanks
        Mode mode;
        const char* path;
        bool severalInstances;
    };

    const CommandLineCase cases[] {
        { "",                                   Mode::window,   "",                 false },
        { "   ",                                Mode::window,   "",                 false },
        { "plain.txt",                          Mode::window,   "",                 false },
        { "--status",                           Mode::status,   "",                 true },
        { "--snapshot out.png",                 Mode::snapshot, "out.png",          true },
        { "--status --snapshot out.png",        Mode::status,   "",                 true },
        { "--snapshot out.png --status",        Mode::status,   "",                 true },
        { "extra --status words",               Mode::status,   "",                 true },
        { "--snapshot \"my shots/a b.png\"",    Mode::snapshot, "my shots/a b.png", true },
        { "--snapshot",                         Mode::snapshot, "",                 true },
        { "--snapshot  later.png",              Mode::snapshot, "",                 true },   // an empty argument
        { "--snapshot --foo",                   Mode::snapshot, "--foo",            true },
        { "--snapshot\tshot.png",               Mode::snapshot, "shot.png",         true },
        { "one\r\n--snapshot\nx.png",           Mode::snapshot, "x.png",            true },
        { "--snapshot a.png --snapshot b.png",  Mode::snapshot, "a.png",            true },
        { "--STATUS",                           Mode::window,   "",                 true },
        { "--Snapshot x.png",                   Mode::window,   "",                 true },
        { "\"--status\"",                       Mode::window,   "",                 true },
        { "--statusx",                          Mode::window,   "",                 true },
        { "-status",                            Mode::window,   "",                 false },
        { "my--file.txt",                       Mode::window,   "",                 true },
        { "\"a b--c\"",                         Mode::window,   "",                 true },
    };

    void PrintTo (const CommandLineCase& c, std::ostream* os)
    {
        *os << '[' << juce::String (c.commandLine).replace ("\n", "\\n").replace ("\r", "\\r").replace ("\t", "\\t") << ']';
    }

    class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};
}

TEST_P (CommandLine, ChoosesTheModeThePathAndWhetherToRunBeside)
{
    const auto& c = GetParam();
    SCOPED_TRACE (c.commandLine);

    const auto choice = ovra::cli::choose (c.commandLine);

    EXPECT_EQ (choice.mode, c.mode);
    EXPECT_EQ (choice.snapshotPath, juce::String (c.path));
    EXPECT_EQ (ovra::cli::allowsSeveralInstances (c.commandLine), c.severalInstances);
}

INSTANTIATE_TEST_SUITE_P (Cases, CommandLine, ::testing::ValuesIn (cases), ovra::test::ByIndex());
