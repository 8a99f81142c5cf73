#include "app/posix/GuardedTemporaryFile.h"
#include "tests/support/Cases.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    enum class Before
    {
        byDefault,      // the signal's default action
        ignored,        // ignored from the start, as nohup leaves SIGHUP
        ownHandler,     // a handler of the program's, as the framework's for SIGINT
        runsOnce        // a handler that gives way to the default as it runs (SA_RESETHAND), as the window's request to quit
    };

    enum class When
    {
        fileExists,     // while the temporary file exists
        renamed,        // after it was renamed over the target
        guardGone       // after the object went
    };

    struct GuardCase
    {
        const char* what;
        int signalNumber;
        Before before;
        When when;
        int endingSignal;           // the signal that ends the child; 0 when it exits
        int exitCode;               // when it exits: 0 when it went on past the signal, 42 from its own handler,
                                    // 43 when it went on after a handler that runs once had run
        bool temporaryRemains;
        int signalsWhileThere = 1;  // how many times the signal comes while the object is there
    };

    const GuardCase guardCases[] {
        { "SIGINT while the file exists",                   SIGINT,  Before::byDefault,  When::fileExists, SIGINT,  0,  false },
        { "SIGTERM while the file exists",                  SIGTERM, Before::byDefault,  When::fileExists, SIGTERM, 0,  false },
        { "SIGHUP while the file exists",                   SIGHUP,  Before::byDefault,  When::fileExists, SIGHUP,  0,  false },
        { "over a handler of the program's: still ended",   SIGINT,  Before::ownHandler, When::fileExists, SIGINT,  0,  false },
        { "ignored from the start: stays ignored",          SIGHUP,  Before::ignored,    When::fileExists, 0,       0,  true },
        { "after the rename: the image stays",              SIGTERM, Before::byDefault,  When::renamed,    SIGTERM, 0,  false },
        { "after the object went: the earlier handler",     SIGINT,  Before::ownHandler, When::guardGone,  0,       42, false, 0 },
        { "a handler that runs once still gets the first",  SIGTERM, Before::runsOnce,   When::fileExists, 0,       43, true },
        { "and a second one removes the file and ends",     SIGTERM, Before::runsOnce,   When::fileExists, SIGTERM, 0,  false, 2 },
        { "one that has run is the default afterwards",     SIGHUP,  Before::runsOnce,   When::guardGone,  SIGHUP,  0,  false },
        { "one that has not run is given back",             SIGINT,  Before::runsOnce,   When::renamed,    0,       43, false },
    };

    void PrintTo (const GuardCase& c, std::ostream* os)    { *os << c.what; }

    class GuardedTemporaryFileSignals : public ::testing::TestWithParam<GuardCase> {};

    void exitWith42 (int)    { _exit (42); }

    volatile sig_atomic_t ranOnce = 0;
    void noteOnce (int)      { ranOnce = 1; }

    void setBefore (const GuardCase& c)
    {
        struct sigaction handling {};
        sigemptyset (&handling.sa_mask);
        handling.sa_handler = c.before == Before::ignored    ? SIG_IGN
                            : c.before == Before::ownHandler ? exitWith42
                            : c.before == Before::runsOnce   ? noteOnce
                                                             : SIG_DFL;
        handling.sa_flags = c.before == Before::runsOnce ? SA_RESETHAND : 0;
        ::sigaction (c.signalNumber, &handling, nullptr);
    }

    [[noreturn]] void exitAfterSignals()
    {
        _exit (ranOnce != 0 ? 43 : 0);
    }

    /** The child's part: makes the temporary file, raises the signal at the moments the case says,
        and, if it is still alive, exits with 0 (43 when a handler that runs once has run).
    */
    [[noreturn]] void runChild (const GuardCase& c, const juce::File& folder, const juce::File& target)
    {
        setBefore (c);

        {
            ovra::signals::GuardedTemporaryFile temporary (folder);

            if (temporary.descriptor() < 0 || ::write (temporary.descriptor(), "image", 5) != 5)
                _exit (2);

            if (c.when == When::renamed && temporary.renameOver (target) != 0)
                _exit (3);

            for (int i = 0; i < c.signalsWhileThere; ++i)
                ::raise (c.signalNumber);

            if (c.when != When::guardGone)
                exitAfterSignals();     // leaving the file, as a process ending at this point would
        }

        // The handling the signal has now that the object went.
        ::raise (c.signalNumber);
        exitAfterSignals();
    }

    juce::StringArray hiddenFilesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());

        return names;
    }
}

TEST_P (GuardedTemporaryFileSignals, AnEndingSignalRemovesTheFileAndEndsTheProcessAsBefore)
{
    const auto& c = GetParam();
    ovra::test::TempFolder folder;
    const auto target = folder / "image.png";

    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
        runChild (c, folder.path(), target);

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);

    if (c.endingSignal != 0)
    {
        ASSERT_TRUE (WIFSIGNALED (status)) << "exited with " << WEXITSTATUS (status);
        EXPECT_EQ (WTERMSIG (status), c.endingSignal);
    }
    else
    {
        ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << WTERMSIG (status);
        EXPECT_EQ (WEXITSTATUS (status), c.exitCode);
    }

    EXPECT_EQ (hiddenFilesIn (folder.path()).size(), c.temporaryRemains ? 1 : 0) << hiddenFilesIn (folder.path()).joinIntoString (" ");
    EXPECT_EQ (target.loadFileAsString(), c.when == When::renamed ? "image" : "");
}

INSTANTIATE_TEST_SUITE_P (Cases, GuardedTemporaryFileSignals, ::testing::ValuesIn (guardCases), ovra::test::ByIndex());
