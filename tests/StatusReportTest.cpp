/*
 * Tests the `--status` mode, which prints one line for each catalogued product with the formats
 * found installed. A table of names and formats checks ovra::statusLine's fixed columns directly.
 * Other tests run the application against a temporary Installation and compare each of the 31
 * output lines, in ovra::products() order, with what was installed. The hostile-folder cases build
 * dangling links, loops, overlong paths and unsearchable folders, and expect every line and exit
 * code 0. The last tests point standard output at /dev/full or at a pipe whose reader goes away,
 * and expect a one-line error, not a success and not a death by signal.
 */
#include "app/StatusReport.h"
#include "tests/support/App.h"
#include "tests/support/Installation.h"
#include "tests/support/OutputPipe.h"

#include "tests/support/Cases.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using ovra::test::Installation;

namespace
{
    // One row for statusLine: the product name, the formats passed in as the State, and the exact
    // line it must return.
    struct LineCase
    {
        const char* name;
        std::vector<const char*> parts;     // plain strings: the table outlives the framework's leak checks
        const char* expected;
    };

    // Worked example: "OVRA ECHO" has 9 characters and gets 7 spaces to reach column 16; "VST3,AU"
    // has 7 and gets 11 to fill 18, so the line is 34 long. An empty format list prints "-". The
    // last two rows show a name of 16 or more characters pushing the whole line past 34.
    const LineCase lineCases[] {
        { "OVRA",          {},                                  "OVRA            -                 " },
        { "OVRA ECHO",     { "VST3", "AU" },                    "OVRA ECHO       VST3,AU           " },
        { "OVRA MERIDIAN", { "APP", "VST3", "AU", "CLAP" },     "OVRA MERIDIAN   APP,VST3,AU,CLAP  " },
        { "OVRA TIDE",     { "CLAP" },                          "OVRA TIDE       CLAP              " },
        // A name of 16 characters or more is never cut and runs straight into the formats.
        { "OVRA ABCDEFGHIJK", { "AU" },                         "OVRA ABCDEFGHIJKAU                " },
        { "OVRA ABCDEFGHIJKLM", {},                             "OVRA ABCDEFGHIJKLM-                 " },
    };

    // gtest finds this overload by argument lookup in the same namespace, so a failing case is
    // shown by its name rather than as raw struct bytes.
    void PrintTo (const LineCase& c, std::ostream* os)     { *os << c.name; }

    class StatusLine : public ::testing::TestWithParam<LineCase> {};
}

TEST_P (StatusLine, PadsTheNameTo16AndTheFormatsTo18)
{
    const auto& c = GetParam();
    // The StringArray constructor takes a pointer and an int count, so the vector's size is cast
    // down; an empty vector gives an empty State.
    const ovra::State state { juce::StringArray (c.parts.data(), (int) c.parts.size()) };
    // The product is built from the name alone, with its second member left empty, so only the
    // name and the State shape the line.
    EXPECT_EQ (ovra::statusLine ({ c.name, {} }, state), juce::String (c.expected));
}

INSTANTIATE_TEST_SUITE_P (Cases, StatusLine, ::testing::ValuesIn (lineCases), ovra::test::ByIndex());

//==============================================================================
TEST (StatusReport, PrintsEveryProductWithItsFormatsAndExitsZero)
{
    // Each test gets its own Installation, whose home folder is the one passed to the launched
    // application.
    Installation installation;
    installation.install ("OVRA ECHO", "VST3");
    installation.install ("OVRA ECHO", "AU");
    installation.install ("OVRA CHORUS FX", "CLAP");
    installation.install ("OVRA SPECTRUM", "APP");
    installation.install ("OVRA SPECTRUM", "CLAP");

    // ovra::test::run launches the application with this home and `--status`, waits for it, and
    // returns its exit code with its standard output and standard error.
    const auto outcome = ovra::test::run (ovra::test::launch (installation.home(), { "--status" }));

    // A fatal assertion here stops the test before an output that never came is parsed; the
    // streamed errors show why the run failed.
    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");
    // The report must end with a newline. Dropping that last character before splitting keeps
    // addTokens from adding an empty 32nd line.
    ASSERT_TRUE (outcome.output.endsWith ("\n"));

    juce::StringArray lines;
    lines.addTokens (outcome.output.dropLastCharacters (1), "\n", "");
    // One line for each product in the catalogue, in catalogue order, which lets the loop index
    // the catalogue by line number.
    ASSERT_EQ (lines.size(), 31);

    const auto& catalogue = ovra::products();

    for (int i = 0; i < lines.size(); ++i)
    {
        // Tags every failure inside this iteration with the offending line, so a mismatch says
        // which product it came from.
        SCOPED_TRACE (lines[i].toStdString());
        // 16 columns of name plus 18 of formats.
        EXPECT_EQ (lines[i].length(), 34);
        // The first 16 columns, with trailing padding removed, must be the catalogue name at the
        // same index, which also checks the order.
        EXPECT_EQ (lines[i].substring (0, 16).trimEnd(), catalogue[(size_t) i].name);

        // Everything from column 16 on is the formats list; its padding is trimmed so the
        // comparison sees only the names joined by commas.
        const auto formats = lines[i].substring (16).trimEnd();

        if (catalogue[(size_t) i].name == "OVRA ECHO")          EXPECT_EQ (formats, "VST3,AU");
        else if (catalogue[(size_t) i].name == "OVRA CHORUS")   EXPECT_EQ (formats, "CLAP");
        else if (catalogue[(size_t) i].name == "OVRA SPECTRUM") EXPECT_EQ (formats, "APP,CLAP");
        else                                                    EXPECT_EQ (formats, "-");
    }

    // A command-line mode opens no settings file, so it leaves none behind.
    EXPECT_FALSE (ovra::test::settingsFile (installation.home()).exists());
    // Nor is the SORVENT folder made, the folder the settings file would be stored in.
    EXPECT_FALSE (installation.home().getChildFile ("SORVENT").exists());
}

TEST (StatusReport, AnUnwritableStandardOutputIsAnErrorNotASuccess)
{
    Installation installation;
    auto options = ovra::test::launch (installation.home(), { "--status" });
    // Every write to /dev/full fails for lack of space, so the report cannot be written however
    // short it is.
    options.standardOutputPath = "/dev/full";

    const auto outcome = ovra::test::run (options);

    EXPECT_NE (outcome.exitCode, 0);
    // As the message says, -1 stands for a process that had to be ended because it did not end by
    // itself.
    EXPECT_NE (outcome.exitCode, -1) << "the process should end on its own";
    EXPECT_TRUE (outcome.errors.contains ("standard output")) << outcome.errors;
    // Once trailing whitespace is trimmed, no newline may remain, so the error is exactly one
    // line.
    EXPECT_EQ (outcome.errors.trimEnd().indexOfChar ('\n'), -1) << "one line: " << outcome.errors;
}

//==============================================================================
namespace
{
    /** A link at `at` whose target is this text, exactly. */
    void rawLink (const juce::File& at, const juce::String& target)
    {
        // The link's folder may not exist yet, and symlink fails without it; this call's result is
        // not checked, because the symlink assertion catches the failure.
        at.getParentDirectory().createDirectory();
        // The raw POSIX call stores the target text exactly as given, relative or absolute, even
        // when it names nothing. A failed ASSERT here only returns from this helper; the test goes
        // on.
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    }

    // The per-user plug-in folder under the given home, e.g. home/Library/Audio/Plug-Ins/VST3.
    juce::File userFolder (const juce::File& home, const char* folder)
    {
        return home.getChildFile ("Library/Audio/Plug-Ins").getChildFile (folder);
    }

    juce::String utf8 (const char* text)
    {
        // Wrapping the bytes in CharPointer_UTF8 makes the framework decode them as UTF-8 rather
        // than take each byte as a character.
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    /** Makes the folder, and every folder between the temporary folder and it, reachable by others. */
    void openToOthers (const juce::File& folder, const juce::File& top)
    {
        // Walks up from the folder and stops after giving 0755 to `top` itself, since the loop
        // ends at top's parent. The length test keeps it from ever reaching "/". Others need
        // search rights on every folder on the way to reach the target at all.
        for (auto f = folder; f != top.getParentDirectory() && f.getFullPathName().length() > 1; f = f.getParentDirectory())
            ::chmod (f.getFullPathName().toRawUTF8(), 0755);
    }

    // One hostile layout: how to build it, which products and formats the report must still find,
    // and whether to run as another user.
    struct FolderCase
    {
        const char* what;

        /** Puts things in place in the installation; returns the home folder to run with. */
        std::function<juce::File (const Installation&)> prepare;

        /** Products and their formats; every other line says "-". */
        std::vector<std::pair<const char*, const char*>> installed;

        /** Run as uid 65534 (nobody), for whom permissions count as they do for a user. */
        bool unprivileged = false;
    };

    const FolderCase folderCases[] {
        { "dangling links, a link loop and links to themselves at bundle paths", [] (const Installation& i)
          {
              // One real bundle among the broken links: a link to an absolute path that does not
              // exist, an AU bundle and "b" that point at each other, and CLAP and APP links whose
              // relative targets are their own names.
              i.install ("OVRA ECHO", "VST3");
              rawLink (i.bundlePath ("OVRA TIDE", "VST3", Installation::Place::user), "/nonexistent-vandrel/gone.vst3");
              rawLink (i.bundlePath ("OVRA TIDE", "AU", Installation::Place::user), i.home().getFullPathName() + "/b");
              rawLink (i.home().getChildFile ("b"), i.bundlePath ("OVRA TIDE", "AU", Installation::Place::user).getFullPathName());
              rawLink (i.bundlePath ("OVRA TIDE", "CLAP", Installation::Place::user), "OVRA TIDE.clap");
              rawLink (i.bundlePath ("OVRA TIDE", "APP", Installation::Place::user), "OVRA TIDE.app");
              return i.home();
          }, { { "OVRA ECHO", "VST3" } } },

        { "plug-in folders that are a dangling link, a loop and a link to themselves", [] (const Installation& i)
          {
              // Here the plug-in folders themselves are broken: VST3 dangles, Components and
              // Elsewhere form a loop, and CLAP names itself. The APP bundle installed after them
              // must still be found.
              rawLink (userFolder (i.home(), "VST3"), "/nonexistent-vandrel/VST3");
              rawLink (userFolder (i.home(), "Components"), "Elsewhere");
              rawLink (userFolder (i.home(), "Elsewhere"), "Components");
              rawLink (userFolder (i.home(), "CLAP"), "CLAP");
              i.install ("OVRA ECHO", "APP");
              return i.home();
          }, { { "OVRA ECHO", "APP" } } },

        { "the Library folder a link loop", [] (const Installation& i)
          {
              // Library and Library2 point at each other, so no path through Library resolves; the
              // APP install of OVRA MONOLITH is still expected on its line.
              rawLink (i.home().getChildFile ("Library"), "Library2");
              rawLink (i.home().getChildFile ("Library2"), "Library");
              i.install ("OVRA MONOLITH", "APP");
              return i.home();
          }, { { "OVRA MONOLITH", "APP" } } },

        { "names with non-ASCII letters beside real ones", [] (const Installation& i)
          {
              // Bundles whose names differ from catalogue names only in non-ASCII letters, beside
              // bundles with the exact names. The expected result lists only the exact ones.
              i.install (utf8 ("OVRA \xc3\x89" "CHO"), "VST3");
              i.install (utf8 ("OVRA E\xcc\x81" "CHO"), "CLAP");
              i.install (utf8 ("\xc3\x98" "VRA PRISM"), "AU");
              i.install ("OVRA ECHO", "AU");
              i.install ("OVRA PRISM", "CLAP");
              return i.home();
          }, { { "OVRA ECHO", "AU" }, { "OVRA PRISM", "CLAP" } } },

        { "a name of 255 bytes beside real bundles", [] (const Installation& i)
          {
              // 250 characters plus ".vst3" make a name of 255 bytes, the most a single name may
              // have on common file systems.
              userFolder (i.home(), "VST3").getChildFile (juce::String::repeatedString ("V", 250) + ".vst3").createDirectory();
              i.install ("OVRA ECHO", "VST3");
              return i.home();
          }, { { "OVRA ECHO", "VST3" } } },

        { "a home folder with non-ASCII letters", [] (const Installation& i)
          {
              // This case returns a different home than i.home(), so it makes the CLAP bundle
              // itself, by path, inside the new home.
              const auto home = i.home().getChildFile (utf8 ("J\xc3\xbcrgen \xc3\x85ngstr\xc3\xb6m \xe6\x97\xa5\xe6\x9c\xac"));
              home.getChildFile ("Library/Audio/Plug-Ins/CLAP/OVRA VERTEX.clap").createDirectory();
              return home;
          }, { { "OVRA VERTEX", "CLAP" } } },

        { "a home folder whose name is over 255 bytes", [] (const Installation& i)
          {
              // A path component longer than 255 bytes cannot exist, so nothing is found and every
              // line must read "-".
              return i.home().getChildFile (juce::String::repeatedString ("h", 300));
          }, {} },

        { "a home folder whose path is over 4096 bytes", [] (const Installation& i)
          {
              auto home = i.home();

              // Each step adds a separator and 200 characters, 201 bytes, until the path is over
              // 5000 bytes, longer than the 4096 a path may have. None of it is ever created.
              while (home.getFullPathName().length() <= 5000)
                  home = home.getChildFile (juce::String::repeatedString ("d", 200));

              return home;
          }, {} },

        { "a home folder so long that only the application folder's bundle paths fit", [] (const Installation& i)
          {
              auto home = i.home();

              // Grows the path in 201-byte steps until it reaches 3849 bytes, leaving room for one
              // more component of at most 200 characters.
              while (home.getFullPathName().length() < 4050 - 201)
                  home = home.getChildFile (juce::String::repeatedString ("d", 200));

              // Pads the home to exactly 4050 bytes. If the loop stopped at 3900, this adds a
              // separator and 149 "e"s, so 3900 + 1 + 149 = 4050.
              home = home.getChildFile (juce::String::repeatedString ("e", 4050 - 1 - home.getFullPathName().length()));
              // The application bundle's path still fits under 4096 bytes. The VST3 folder is made
              // but left empty, so only the APP line expects a format.
              home.getChildFile ("Applications/OVRA ECHO.app").createDirectory();
              home.getChildFile ("Library/Audio/Plug-Ins/VST3").createDirectory();
              return home;
          }, { { "OVRA ECHO", "APP" } } },

        { "plug-in folders that cannot be searched", [] (const Installation& i)
          {
              // Four installs in four folders. VST3 and Components are then closed to everyone,
              // while CLAP and Applications are opened to others, so an unprivileged run finds
              // only ECHO's APP and TIDE's CLAP.
              i.install ("OVRA ECHO", "APP");
              i.install ("OVRA ECHO", "VST3");
              i.install ("OVRA TIDE", "AU");
              i.install ("OVRA TIDE", "CLAP");
              openToOthers (i.home().getChildFile ("Library/Audio/Plug-Ins/CLAP"), i.home().getParentDirectory());
              openToOthers (i.home().getChildFile ("Applications"), i.home().getParentDirectory());
              ::chmod (userFolder (i.home(), "VST3").getFullPathName().toRawUTF8(), 0);
              ::chmod (userFolder (i.home(), "Components").getFullPathName().toRawUTF8(), 0);
              return i.home();
          }, { { "OVRA ECHO", "APP" }, { "OVRA TIDE", "CLAP" } }, true },

        { "a home folder that cannot be searched", [] (const Installation& i)
          {
              // The home folder is opened on the way up and then closed entirely, so the
              // unprivileged run can search nothing inside it and every line reads "-".
              i.install ("OVRA ECHO", "APP");
              openToOthers (i.home(), i.home().getParentDirectory());
              ::chmod (i.home().getFullPathName().toRawUTF8(), 0);
              return i.home();
          }, {}, true },
    };

    void PrintTo (const FolderCase& c, std::ostream* os)   { *os << c.what; }

    class StatusWithHostileFolders : public ::testing::TestWithParam<FolderCase> {};
}

TEST_P (StatusWithHostileFolders, AnswersWithAll31Lines)
{
    const auto& c = GetParam();
    Installation installation;
    // The folder to run with may be a new one inside the installation's home rather than the home
    // itself.
    const auto home = c.prepare (installation);

    auto options = ovra::test::launch (home, { "--status" });
    // Runs from "/" so the outcome does not depend on the test's own current directory.
    options.workingDirectory = juce::File ("/");

    if (c.unprivileged)
    {
        // An empty prefix means the application cannot be run as another user here; the case is
        // then skipped, not failed.
        const auto prefix = ovra::test::asNobody();

        if (prefix.isEmpty())
            GTEST_SKIP() << "needs root and setpriv to run the application as another user";

        // Wraps the same launch so that it runs through the prefix command.
        options = ovra::test::runThrough (prefix, options);
    }

    const auto outcome = ovra::test::run (options);

    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");

    juce::StringArray lines;
    // Splits everything before the last newline, so a final newline adds no empty line; endsWith
    // is checked after the count, so a short output is printed first.
    lines.addTokens (outcome.output.upToLastOccurrenceOf ("\n", false, false), "\n", "");
    ASSERT_EQ (lines.size(), 31) << outcome.output;
    ASSERT_TRUE (outcome.output.endsWith ("\n"));

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& product = ovra::products()[(size_t) i];
        juce::String formats ("-");

        for (const auto& [name, parts] : c.installed)
            if (product.name == name)
                formats = parts;

        // The expected line comes from statusLine itself, with "-" turned into an empty list.
        // These cases therefore check what the scan finds, not the padding.
        EXPECT_EQ (lines[i], ovra::statusLine (product, { juce::StringArray::fromTokens (formats == "-" ? "" : formats, ",", "") }));
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, StatusWithHostileFolders, ::testing::ValuesIn (folderCases), ovra::test::ByIndex());

//==============================================================================
// Standard output is a pipe that the test holds, as a shell's pipe to another program. It is full, so
// that the report waits in its write until the reader has gone: the program meets the reader's going
// at a known point, however quickly it writes.
TEST (StatusReport, AReaderThatHasGoneIsToldAsAFailedWrite)
{
    Installation installation;
    ovra::test::OutputPipe pipe;
    // Filling the pipe first means the report's write blocks and is still waiting when the reader
    // goes.
    ASSERT_TRUE (pipe.isReady() && pipe.fill());

    auto options = ovra::test::launch (installation.home(), { "--status" });
    options.standardOutputPath = pipe.path();
    ovra::test::Process process (options);

    // Waits up to 20 s until the process is blocked writing to standard output. Only then is the
    // reader closed, so the failure always lands inside that write.
    ASSERT_TRUE (ovra::test::waitUntilWritingOutput (process.processId(), 20000)) << process.errors();
    // With no reader left, the blocked write fails. By POSIX it raises SIGPIPE, which would end
    // the process unless SIGPIPE is handled or ignored.
    pipe.closeReader();
    ASSERT_TRUE (process.waitForExit (20000));

    // An ending signal of 0 means the process exited by itself rather than being killed by
    // SIGPIPE.
    EXPECT_EQ (process.endingSignal(), 0) << "ended by signal " << process.endingSignal();
    EXPECT_EQ (process.exitCode(), 1);
    EXPECT_EQ (process.errors(), "ovra-vandrel: cannot write the status report to standard output\n");
}

// As `--status | head -1`: the reader takes what the first read gives and goes. The report comes in one
// write, so that read holds all of it and nothing is written after the reader has gone.
TEST (StatusReport, AReaderThatStopsAfterTheFirstReadHasHadTheWholeReport)
{
    Installation installation;
    ovra::test::OutputPipe pipe;
    ASSERT_TRUE (pipe.isReady());

    auto options = ovra::test::launch (installation.home(), { "--status" });
    options.standardOutputPath = pipe.path();
    ovra::test::Process process (options);

    // Takes only what a single read returns, waiting up to 20 s, then closes the reader at once,
    // as `head -1` would.
    const auto firstRead = pipe.readOnce (20000);
    pipe.closeReader();
    ASSERT_TRUE (process.waitForExit (20000));

    EXPECT_EQ (process.endingSignal(), 0) << "ended by signal " << process.endingSignal();
    EXPECT_EQ (process.exitCode(), 0) << process.errors();
    EXPECT_EQ (process.errors(), "");
    // All 31 lines arrived in that one read, so the report reached the pipe in a single write.
    EXPECT_EQ (juce::StringArray::fromLines (firstRead.trimEnd()).size(), 31) << firstRead;
}
