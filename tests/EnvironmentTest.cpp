// The application started by hand in a broken environment: a home folder that is no usable path, standard
// streams that are closed, a working folder whose name is not text.

#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/Installation.h"
#include "tests/support/PasswordDatabase.h"

#include <gtest/gtest.h>

using ovra::test::Installation;
using ovra::test::PasswordDatabase;
using ovra::test::Process;

namespace
{
    // Splits on newline and then drops every empty piece, so "a\n\nb\n" gives 2 lines and empty
    // text gives 0; blank lines and a final newline never count.
    juce::StringArray linesOf (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", "");
        lines.removeEmptyStrings();
        return lines;
    }

    /** Everything directly in a folder, by name. */
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        // Lists only the folder's own entries, not those of subfolders, and skips hidden ones, so
        // any comparison built on namesIn says nothing about hidden files or folders.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
            names.add (entry.getFile().getFileName());

        // A case-sensitive sort gives a fixed order for comparing whole arrays: "v-ovra.png" comes
        // before "v.png" because '-' sorts before '.'.
        names.sort (false);
        return names;
    }

    // A whole status report is exit code 0 and exactly 31 non-empty lines; on failure gtest prints
    // the errors or the output next to the check.
    void expectWholeStatus (const ovra::test::Outcome& outcome)
    {
        EXPECT_EQ (outcome.exitCode, 0) << outcome.errors;
        EXPECT_EQ (linesOf (outcome.output).size(), 31) << outcome.output;
    }
}

//==============================================================================
namespace
{
    // One way for HOME to be unusable, named by what for the test's output.
    struct HomeCase
    {
        const char* what;
        const char* home;       // nullptr: HOME unset
    };

    // Five values, none of them an absolute path; each test of UnusableHome runs once per value.
    const HomeCase unusableHomes[] {
        { "a tilde",                    "~" },
        { "a tilde and a name",         "~/Music" },
        { "empty",                      "" },
        { "relative",                   "home/ana" },
        { "unset",                      nullptr },
    };

    // Lets gtest show a case by its label instead of its bytes.
    void PrintTo (const HomeCase& c, std::ostream* os)     { *os << c.what; }

    // Each test gets a fresh installation and runs the application with the case's HOME, from a
    // "work" folder inside the installation's home.
    class UnusableHome : public ::testing::TestWithParam<HomeCase>
    {
    protected:
        Installation installation;
        // Initialised from installation, so installation must stay declared above it: members are
        // constructed in declaration order.
        juce::File work = installation.home().getChildFile ("work");

        void SetUp() override
        {
            // Made before the skip check, and ASSERT stops the test here if the folder cannot be
            // created.
            ASSERT_TRUE (work.createDirectory());

            if (! PasswordDatabase::isAvailable())
                GTEST_SKIP() << "needs nss_wrapper (libnss-wrapper) to give the application a password database of the test's";
        }

        // Starts from the usual launch options for the installation's home, then overrides HOME
        // and the working folder.
        Process::Options launch (const juce::StringArray& arguments) const
        {
            auto options = ovra::test::launch (installation.home(), arguments);
            // A null home becomes an empty optional, which the field's comment pairs with HOME
            // unset; any other value is copied into a std::string.
            options.environment["HOME"] = GetParam().home == nullptr ? std::optional<std::string>() : std::string (GetParam().home);
            // Relative paths such as "v.png" are then read against work.
            options.workingDirectory = work;
            return options;
        }
    };
}

TEST_P (UnusableHome, TheDatabasesHomeFolderIsUsedInstead)
{
    // The database's home is the installation's: its bundle is found and the settings are kept there.
    installation.install ("OVRA ECHO", "VST3");
    // The password database names the installation's home as the user's home, while HOME says
    // something unusable.
    const PasswordDatabase database (installation.home().getFullPathName());

    const auto status = ovra::test::run (database.applyTo (launch ({ "--status" })));
    expectWholeStatus (status);
    EXPECT_EQ (status.errors, "");
    // The bundle's row, with its column padding, only appears if the bundle under the database's
    // home was found.
    EXPECT_TRUE (status.output.contains ("OVRA ECHO       VST3 ")) << status.output;

    // "~/v.png" can only land in the installation's home if "~" is taken from the database, not
    // from HOME.
    const auto snapshot = ovra::test::run (database.applyTo (launch ({ "--snapshot", "~/v.png" })));
    EXPECT_EQ (snapshot.exitCode, 0) << snapshot.errors;
    EXPECT_EQ (snapshot.errors, "");
    EXPECT_TRUE (installation.home().getChildFile ("v.png").existsAsFile());
    EXPECT_TRUE (installation.home().getChildFile ("v-ovra.png").existsAsFile());
    // Neither the status run nor the export leaves a settings folder in the database's home.
    EXPECT_FALSE (installation.home().getChildFile ("SORVENT").exists()) << "the export stores nothing";
}

TEST_P (UnusableHome, WithoutAnyHomeFolderTheStatusAndTheImagesStillComeAndNoSettingsAreWritten)
{
    // The database's folder is no usable path either: the user has no home folder at all.
    const PasswordDatabase database ("~");
    // Remembered so the check at the end looks only for a change, since /SORVENT may exist before
    // the test runs.
    const auto rootSettingsBefore = juce::File ("/SORVENT").exists();

    const auto status = ovra::test::run (database.applyTo (launch ({ "--status" })));
    expectWholeStatus (status);
    // ASSERT stops the test unless there is exactly one error line, so the checks below test that
    // one line.
    ASSERT_EQ (linesOf (status.errors).size(), 1) << status.errors;
    EXPECT_TRUE (status.errors.startsWith ("ovra-vandrel: ")) << status.errors;
    EXPECT_TRUE (status.errors.contains ("the settings are neither read nor written")) << status.errors;

    // With no home folder at all, the relative "v.png" still goes to the working folder.
    const auto snapshot = ovra::test::run (database.applyTo (launch ({ "--snapshot", "v.png" })));
    EXPECT_EQ (snapshot.exitCode, 0) << snapshot.errors;
    EXPECT_EQ (linesOf (snapshot.errors).size(), 1) << snapshot.errors;
    // Two absolute paths, each ending in a newline: the named image first, then its "-ovra"
    // companion.
    EXPECT_EQ (snapshot.output, work.getChildFile ("v.png").getFullPathName() + "\n"
                              + work.getChildFile ("v-ovra.png").getFullPathName() + "\n");
    EXPECT_EQ (namesIn (work), juce::StringArray ({ "v-ovra.png", "v.png" })) << "no settings folder in the working folder";
    EXPECT_EQ (juce::File ("/SORVENT").exists(), rootSettingsBefore) << "no settings folder at the root";

    // "~/..." has no folder to be in: refused, nothing written.
    const auto fromHome = ovra::test::run (database.applyTo (launch ({ "--snapshot", "~/w.png" })));
    // Exit code 1 with no output: a "~/" path is refused outright rather than resolved somewhere
    // else.
    EXPECT_EQ (fromHome.exitCode, 1);
    EXPECT_TRUE (fromHome.errors.contains ("no home folder")) << fromHome.errors;
    EXPECT_EQ (fromHome.output, "");
}

// Runs both tests above once for each of the five homes, ten runs in all.
INSTANTIATE_TEST_SUITE_P (Cases, UnusableHome, ::testing::ValuesIn (unusableHomes), ovra::test::ByIndex());

// HOME names a real-looking path, but its bytes are not UTF-8; the application must say so and use
// the database's folder.
TEST (HomeThatIsNotText, IsToldAndTheDatabasesFolderIsUsed)
{
    if (! PasswordDatabase::isAvailable())
        GTEST_SKIP() << "needs nss_wrapper (libnss-wrapper)";

    Installation installation;
    installation.install ("OVRA ECHO", "AU");
    const PasswordDatabase database (installation.home().getFullPathName());

    auto options = ovra::test::launch (installation.home(), { "--status" });
    // The path ends in a byte that is not valid UTF-8 by itself, so the whole value is not UTF-8
    // text.
    options.environment["HOME"] = installation.home().getFullPathName().toStdString() + "/caf\xe9";

    // The skip check above comes first, because applyTo needs the password database.
    const auto outcome = ovra::test::run (database.applyTo (options));
    expectWholeStatus (outcome);
    EXPECT_TRUE (outcome.output.contains ("OVRA ECHO       AU ")) << outcome.output;
    ASSERT_EQ (linesOf (outcome.errors).size(), 1) << outcome.errors;
    EXPECT_TRUE (outcome.errors.contains ("HOME is not UTF-8 text")) << outcome.errors;
    // The one error line names the database's folder, the one used instead of HOME.
    EXPECT_TRUE (outcome.errors.contains (installation.home().getFullPathName())) << outcome.errors;
}

//==============================================================================
namespace
{
    // One set of standard streams closed before start, and what the run must then give.
    struct StreamCase
    {
        const char* what;
        bool snapshot;                  // else --status
        // File descriptor numbers: 0 input, 1 output, 2 errors.
        std::vector<int> closed;
        int exitCode;
        const char* complaint;          // a part of standard error; nullptr: it is empty
    };

    // A closed output is exit 1 for both modes; if errors are closed too, no complaint can be
    // seen, so complaint is nullptr. A closed input or errors alone leave a status run at exit 0.
    const StreamCase streamCases[] {
        { "status, output closed",              false, { 1 },       1, "standard output is closed" },
        { "status, output and errors closed",   false, { 1, 2 },    1, nullptr },
        { "status, input closed",               false, { 0 },       0, nullptr },
        { "status, errors closed",              false, { 2 },       0, nullptr },
        { "status, all three closed",           false, { 0, 1, 2 }, 1, nullptr },
        { "snapshot, output closed",            true,  { 1 },       1, "cannot write the path of" },
        { "snapshot, input and errors closed",  true,  { 0, 2 },    0, nullptr },
    };

    void PrintTo (const StreamCase& c, std::ostream* os)   { *os << c.what; }

    // Empty: each test makes its own installation.
    class ClosedStreams : public ::testing::TestWithParam<StreamCase> {};
}

TEST_P (ClosedStreams, AreNotMistakenForOtherFilesAndAClosedOutputIsAnError)
{
    const auto& c = GetParam();
    Installation installation;

    auto options = ovra::test::launch (installation.home(), c.snapshot ? juce::StringArray { "--snapshot", "v.png" }
                                                                       : juce::StringArray { "--status" });
    // These descriptors are closed in the started process before the application runs.
    options.closedStreams = c.closed;

    const auto outcome = ovra::test::run (options);
    // True when descriptor 1 is among those closed; then there is no output to count.
    const auto outputClosed = std::find (c.closed.begin(), c.closed.end(), 1) != c.closed.end();

    // The exit code is checked first, with the errors printed on a mismatch.
    EXPECT_EQ (outcome.exitCode, c.exitCode) << outcome.errors;

    if (c.complaint == nullptr)
        EXPECT_EQ (outcome.errors, "");
    else
        EXPECT_TRUE (outcome.errors.contains (c.complaint)) << outcome.errors;

    if (! outputClosed)
    {
        // A snapshot prints its two image paths; a status run prints its 31 lines.
        EXPECT_EQ (linesOf (outcome.output).size(), c.snapshot ? 2 : 31) << outcome.output;
    }

    // Written all the same, as with an output that refuses the lines.
    if (c.snapshot)
    {
        // Both images must exist even in the cases whose exit code is 1.
        for (auto* name : { "v.png", "v-ovra.png" })
            EXPECT_TRUE (installation.home().getChildFile (name).existsAsFile()) << name;
    }
}

// Runs the test once for each of the seven stream cases.
INSTANTIATE_TEST_SUITE_P (Cases, ClosedStreams, ::testing::ValuesIn (streamCases), ovra::test::ByIndex());

//==============================================================================
TEST (WorkingFolderThatIsNotText, RefusesARelativeSnapshotPathAndWritesNothing)
{
    // The installation's home is passed to the script as $1, the folder for the absolute path.
    Installation installation;
    const auto& home = installation.home();

    // A Latin-1 "café", made and entered by the shell, since no juce::String can hold its name.
    auto options = ovra::test::launch (home, {});
    // The shell makes the folder and enters it, since the test cannot name it. $0 is the
    // application and $1 the home. Exit 99 marks a failed mkdir or cd and fails the exit-code
    // check below.
    options.command = { "/bin/sh", "-c",
                        "d=$(printf 'caf\\351'); mkdir \"$d\" && cd \"$d\" || exit 99;"
                        "\"$0\" --snapshot v.png; relative=$?;"
                        "\"$0\" --snapshot \"$1/absolute.png\" > /dev/null; absolute=$?;"
                        "echo \"$relative $absolute $(ls -A | wc -l)\"",
                        ovra::test::applicationFile().getFullPathName(), home.getFullPathName() };

    // The script's own exit code is that of its last echo, so 0 means the script ran to the end.
    const auto outcome = ovra::test::run (options);

    EXPECT_EQ (outcome.exitCode, 0) << outcome.errors;
    // "1 0 0": the relative path is refused, the absolute one works, and ls -A, which lists hidden
    // entries too, finds the folder empty.
    EXPECT_EQ (outcome.output, "1 0 0\n") << "exit codes of the relative and the absolute path, and what the folder holds";
    // Only the relative run may complain; the absolute run sends its output to /dev/null but keeps
    // its errors, so a second line would show.
    ASSERT_EQ (linesOf (outcome.errors).size(), 1) << outcome.errors;
    EXPECT_TRUE (outcome.errors.contains ("working folder's name is not UTF-8 text")) << outcome.errors;
    // An absolute path still works while the working folder's name is not text.
    EXPECT_TRUE (home.getChildFile ("absolute.png").existsAsFile());
    EXPECT_TRUE (home.getChildFile ("absolute-ovra.png").existsAsFile());
}

// The folder that a link leads to is where the images would go, and its name is what would be printed.
TEST (RealFolderThatIsNotText, IsRefusedWithOneLineAndNothingIsWritten)
{
    Installation installation;
    const auto& home = installation.home();

    // A Latin-1 "café" behind a link whose own name is text: only the system's resolving finds it.
    auto options = ovra::test::launch (home, {});
    // The link's name "latest" is text, so only resolving the link shows the real folder's name is
    // not. $0 is the application; the echo gives the exit code and how many entries the real
    // folder holds.
    options.command = { "/bin/sh", "-c",
                        "d=$(printf 'caf\\351'); mkdir \"$d\" && ln -s \"$d\" latest || exit 99;"
                        "\"$0\" --snapshot latest/v.png; code=$?; echo \"$code $(ls -A \"$d\" | wc -l)\"",
                        ovra::test::applicationFile().getFullPathName() };

    const auto outcome = ovra::test::run (options);

    // Refused with exit code 1, and the real folder stays empty.
    EXPECT_EQ (outcome.output, "1 0\n") << "the exit code, and what the folder holds";
    ASSERT_EQ (linesOf (outcome.errors).size(), 1) << outcome.errors;
    // The single error line starts with the program's name and names "the folder of" the path.
    EXPECT_TRUE (outcome.errors.startsWith ("ovra-vandrel: the folder of ")) << outcome.errors;
    EXPECT_TRUE (outcome.errors.contains ("not UTF-8 text")) << outcome.errors;
}

//==============================================================================
namespace
{
    // A start under a /dev with no device nodes, so /dev/null cannot be opened.
    struct NoNullDeviceCase
    {
        const char* what;
        // Pasted after "$0" into a shell line, so redirections such as ">&-" close a stream of the
        // started program.
        const char* arguments;      // as the shell reads them, after the program
        bool refused;
    };

    // Closing a stream with no /dev/null is refused; with every stream open the program runs as
    // usual.
    const NoNullDeviceCase noNullDeviceCases[] {
        { "status, output closed",              "--status >&-",                 true },
        { "snapshot, input closed",             "--snapshot v.png <&-",         true },
        { "status, every stream open",          "--status",                     false },
    };

    void PrintTo (const NoNullDeviceCase& c, std::ostream* os)     { *os << c.what; }

    // Empty: each test makes its own installation and probe.
    class WithoutDevNull : public ::testing::TestWithParam<NoNullDeviceCase> {};
}

// An empty /dev of its own, as in a chroot or a sandbox, in a mount namespace of the test's.
TEST_P (WithoutDevNull, AClosedStreamStopsTheProgramWithALine)
{
    const auto& c = GetParam();
    Installation installation;

    auto probe = ovra::test::launch (installation.home(), {});
    // A new mount namespace with a tmpfs over /dev, hiding every device node, /dev/null among
    // them, from the process and its children alone.
    probe.command = { "/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /dev" };

    // Both a missing unshare and a failing mount skip the test: without them it cannot hide /dev.
    if (! juce::File (probe.command[0]).existsAsFile() || ovra::test::run (probe).exitCode != 0)
        GTEST_SKIP() << "needs root and mount namespaces (unshare -m) to hide /dev";

    // Taken before the run, so "nothing written" compares with what the installation already had.
    const auto namesBefore = namesIn (installation.home());
    auto options = probe;
    // Element 4 is the script after "-c". The exec makes the application replace the shell, so it
    // inherits the closed stream and the empty /dev.
    options.command.set (4, "mount -t tmpfs none /dev && exec \"$0\" " + juce::String (c.arguments));
    // Appended after the script, so the shell reads it as $0.
    options.command.add (ovra::test::applicationFile().getFullPathName());

    const auto outcome = ovra::test::run (options);

    if (c.refused)
    {
        EXPECT_EQ (outcome.exitCode, 1);
        // The whole error output is this one line, ending in a newline.
        EXPECT_EQ (outcome.errors, "ovra-vandrel: a standard stream was closed at start and /dev/null cannot be opened "
                                   "in its place, so a file of the program's would take its number; it did nothing\n");
        // namesIn skips hidden entries, so this compares only visible ones.
        EXPECT_EQ (namesIn (installation.home()), namesBefore) << "nothing written";
    }
    else
    {
        // With every stream open, a missing /dev/null changes nothing: the full status, with no
        // errors.
        expectWholeStatus (outcome);
        EXPECT_EQ (outcome.errors, "");
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, WithoutDevNull, ::testing::ValuesIn (noNullDeviceCases), ovra::test::ByIndex());
