/*
 * Tests how the application reads its command line, at three levels. A table of argument lists is
 * fed to ovra::cli::choose and ovra::cli::allowsSeveralInstances and must give the expected mode,
 * snapshot path and instance rule. A second table checks ovra::utf8::isText and
 * ovra::cli::firstArgumentThatIsNotText against the UTF-8 rules. The remaining tests start the
 * real program through the test support launch and run helpers, with a temporary home folder, and
 * check its exit code, output, error text and the files it leaves behind.
 */
#include "app/CommandLine.h"
#include "app/posix/Utf8.h"

#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ovra::cli::Mode;

namespace
{
    // 100000 bytes, far past any usual token, so parsing must not depend on a length limit.
    const std::string longToken (100000, 'x');
    const std::string longPath = "shots/" + std::string (100000, 'v') + ".png";

    struct CommandLineCase
    {
        std::vector<std::string> arguments;     // as the system hands them over, after the program's name
        Mode mode;
        // The expected snapshotPath: the argument right after the first "--snapshot", kept byte
        // for byte, and empty when there is none or the mode is not snapshot.
        std::string path;
        // In every row this is true exactly when some argument contains two hyphens in a row
        // anywhere, e.g. "my--file.txt" or a quoted "--status", and false for single hyphens or
        // look-alike dashes.
        bool severalInstances;
    };

    // The rows show the rule: "--status" as a whole argument wins wherever it stands; otherwise a
    // whole "--snapshot" takes the next argument, whatever it holds, as its path; anything else
    // opens the window. Matching is exact and case-sensitive, so "--STATUS", "--statusx" or "
    // --status" choose the window.
    const CommandLineCase cases[] {
        { {},                                       Mode::window,   "",                 false },
        { { "" },                                   Mode::window,   "",                 false },
        { { "   " },                                Mode::window,   "",                 false },
        { { "plain.txt" },                          Mode::window,   "",                 false },
        { { "--status" },                           Mode::status,   "",                 true },
        { { "--snapshot", "out.png" },              Mode::snapshot, "out.png",          true },
        { { "--status", "--snapshot", "out.png" },  Mode::status,   "",                 true },
        { { "--snapshot", "out.png", "--status" },  Mode::status,   "",                 true },
        { { "extra", "--status", "words" },         Mode::status,   "",                 true },
        { { "--snapshot", "my shots/a b.png" },     Mode::snapshot, "my shots/a b.png", true },
        { { "--snapshot" },                         Mode::snapshot, "",                 true },
        { { "--snapshot", "", "later.png" },        Mode::snapshot, "",                 true },   // an empty argument
        { { "--snapshot", "--foo" },                Mode::snapshot, "--foo",            true },
        { { "--snapshot", "--status" },             Mode::status,   "",                 true },
        { { "one", "--snapshot", "x.png" },         Mode::snapshot, "x.png",            true },
        { { "--snapshot", "a.png", "--snapshot", "b.png" }, Mode::snapshot, "a.png",    true },
        { { "--STATUS" },                           Mode::window,   "",                 true },
        { { "--Snapshot", "x.png" },                Mode::window,   "",                 true },
        { { "--statusx" },                          Mode::window,   "",                 true },
        { { "-status" },                            Mode::window,   "",                 false },
        { { "my--file.txt" },                       Mode::window,   "",                 true },
        { { "a b--c" },                             Mode::window,   "",                 true },
        { { "-", "-" },                             Mode::window,   "",                 false },  // "--" only across two arguments

        // Quotes are part of an argument like any other character: nothing is unquoted, and an
        // unbalanced one swallows nothing after it.
        { { "\"--status\"" },                       Mode::window,   "",                 true },
        { { "\"--status" },                         Mode::window,   "",                 true },
        { { "'--status'" },                         Mode::window,   "",                 true },
        { { "a\"b", "--status" },                   Mode::status,   "",                 true },
        { { "\"", "--snapshot", "x.png" },          Mode::snapshot, "x.png",            true },
        { { "--snapshot", "\"a b.png\"" },          Mode::snapshot, "\"a b.png\"",      true },
        { { "--snapshot", "\"a.png" },              Mode::snapshot, "\"a.png",          true },
        { { "--snapshot", "a.png\"" },              Mode::snapshot, "a.png\"",          true },
        { { "--snapshot", "x\"y z.png" },           Mode::snapshot, "x\"y z.png",       true },
        { { "--snapshot", "'shot.png'" },           Mode::snapshot, "'shot.png'",       true },
        { { "\"\"" },                               Mode::window,   "",                 false },  // only quotes
        { { "\"", "\"" },                           Mode::window,   "",                 false },
        { { "--snapshot", "\"\"" },                 Mode::snapshot, "\"\"",             true },
        { { "--snapshot", "\"" },                   Mode::snapshot, "\"",               true },

        // Only blanks and tabs, and line ends: an argument still, kept whole.
        { { " \t \t" },                             Mode::window,   "",                 false },
        { { "\t", "--status", "\t" },               Mode::status,   "",                 true },
        { { "--snapshot", " " },                    Mode::snapshot, " ",                true },
        { { "--snapshot", "\t" },                   Mode::snapshot, "\t",               true },
        { { "--snapshot", " \t\r\n" },              Mode::snapshot, " \t\r\n",          true },
        { { "--snapshot\tshot.png" },               Mode::window,   "",                 true },   // one argument, not two
        { { "--status\n" },                         Mode::window,   "",                 true },
        { { " --status" },                          Mode::window,   "",                 true },

        // Very long tokens.
        { { longToken },                            Mode::window,   "",                 false },
        { { longToken, "--status" },                Mode::status,   "",                 true },
        { { "--snapshot", longPath },               Mode::snapshot, longPath,           true },
        { { "--snapshot", "-" + longToken },        Mode::snapshot, "-" + longToken,    true },
        { { "-" + longToken + "-" },                Mode::window,   "",                 false },

        // Text beyond ASCII.
        { { "--snapshot", "caf\xc3\xa9/\xc3\xa9t\xc3\xa9.png" },     Mode::snapshot, "caf\xc3\xa9/\xc3\xa9t\xc3\xa9.png",   true },
        { { "--snapshot", "\xe5\xbf\xab\xe7\x85\xa7.png" },          Mode::snapshot, "\xe5\xbf\xab\xe7\x85\xa7.png",        true },
        { { "--snapshot", "\xf0\x9f\x8e\xb9.png" },                  Mode::snapshot, "\xf0\x9f\x8e\xb9.png",                true },
        { { "\xe2\x80\x94status" },                                  Mode::window,   "",                                    false },  // an em dash
        { { "\xe2\x80\x93\xe2\x80\x93status" },                      Mode::window,   "",                                    false },  // two en dashes
        { { "--status\xc2\xa0" },                                    Mode::window,   "",                                    true },   // a no-break space
        { { "--snap\xe2\x80\x8bshot", "x.png" },                     Mode::window,   "",                                    true },   // a zero-width space
        { { "\xef\xbc\x8d\xef\xbc\x8dstatus" },                      Mode::window,   "",                                    false },  // full-width hyphens

        // Paths that name no file of their own: chosen as given, and refused by the snapshot itself.
        { { "--snapshot", "~" },                    Mode::snapshot, "~",                true },
        { { "--snapshot", "/" },                    Mode::snapshot, "/",                true },
        { { "--snapshot", ".." },                   Mode::snapshot, "..",               true },
        { { "--snapshot", "." },                    Mode::snapshot, ".",                true },
        { { "--snapshot", "~/" },                   Mode::snapshot, "~/",               true },
        { { "--snapshot", "//" },                   Mode::snapshot, "//",               true },
        { { "--snapshot", "../.." },                Mode::snapshot, "../..",            true },
    };

    // Builds the list from an explicit byte count rather than stopping at a terminator, so each
    // argument reaches choose exactly as the row spells it.
    juce::StringArray argumentsOf (const std::vector<std::string>& arguments)
    {
        juce::StringArray result;

        for (const auto& argument : arguments)
            result.add (juce::String::fromUTF8 (argument.data(), (int) argument.size()));

        return result;
    }

    // Makes an argument readable in test output; texts over 60 bytes are cut to their first 30
    // bytes plus the total size, e.g. longToken shows as 30 x's followed by "... (100000 bytes)".
    std::string shown (const std::string& text)
    {
        if (text.size() > 60)
            return shown (text.substr (0, 30)) + "... (" + std::to_string (text.size()) + " bytes)";

        std::string result;

        for (const auto c : text)
        {
            // Escaping line ends and tabs keeps each case on one output line and makes
            // whitespace-only arguments visible.
            if (c == '\n')          result += "\\n";
            else if (c == '\r')     result += "\\r";
            else if (c == '\t')     result += "\\t";
            else                    result += c;
        }

        return result;
    }

    // googletest finds this overload through argument-dependent lookup to print a parameter; the
    // brackets mark where each argument begins and ends, so an empty argument shows as [].
    void PrintTo (const CommandLineCase& c, std::ostream* os)
    {
        for (const auto& argument : c.arguments)
            *os << '[' << shown (argument) << ']';
    }

    class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};
}

TEST_P (CommandLine, ChoosesTheModeThePathAndWhetherToRunBeside)
{
    const auto& c = GetParam();
    const auto arguments = argumentsOf (c.arguments);

    // Guards the table itself: choose is meant to see only arguments the program would accept, so
    // a row that is not UTF-8 is a mistake in the test, not in the parser.
    for (const auto& argument : c.arguments)
        ASSERT_TRUE (ovra::utf8::isText (argument.c_str())) << "every row is text";

    const auto choice = ovra::cli::choose (arguments);

    EXPECT_EQ (choice.mode, c.mode);
    EXPECT_EQ (choice.snapshotPath.toStdString(), c.path);
    // The instance rule is asked on the same list but separately from choose, and it does not
    // follow the chosen mode: "--STATUS" gives the window yet allows several instances.
    EXPECT_EQ (ovra::cli::allowsSeveralInstances (arguments), c.severalInstances);
}

// The fourth argument, ovra::test::ByIndex(), supplies the names of the generated tests.
INSTANTIATE_TEST_SUITE_P (Cases, CommandLine, ::testing::ValuesIn (cases), ovra::test::ByIndex());

//==============================================================================
namespace
{
    // One UTF-8 check: what labels the case in output, bytes is the input, and text is whether it
    // must count as UTF-8.
    struct TextCase
    {
        const char* what;
        std::string bytes;
        bool text;
    };

    // The rows mark the UTF-8 limits: overlong forms, surrogates, values past the last code point,
    // bytes that can never lead, and cut-short sequences are refused, while controls and
    // non-characters pass. A zero byte cannot be tested here, since c_str() would end the string
    // at it.
    const TextCase textCases[] {
        { "nothing",                                "",                                 true },
        { "ASCII",                                  "--snapshot",                       true },
        { "every ASCII control but zero",           "\x01\x02\t\n\r\x1b\x7f",           true },
        { "two-byte letters",                       "caf\xc3\xa9.png",                  true },
        { "the least two-byte character",           "\xc2\x80",                         true },
        { "three bytes",                            "\xe2\x82\xac",                     true },
        { "the last before the surrogates",         "\xed\x9f\xbf",                     true },
        { "the first after them",                   "\xee\x80\x80",                     true },
        { "four bytes",                             "\xf0\x9f\x8e\xb9",                 true },
        { "the last character",                     "\xf4\x8f\xbf\xbf",                 true },
        { "a non-character is still text",          "\xef\xbf\xbf",                     true },
        { "Latin-1, as an old file name has it",    "caf\xe9.png",                      false },
        { "a lone continuation byte",               "\x80",                             false },
        { "a five-byte lead at the end",            "\xfa",                             false },
        { "a five-byte lead before text",           "\xfa--status",                     false },
        { "0xff",                                   "\xff",                             false },
        { "0xfe",                                   "\xfe\xfe",                         false },
        { "a two-byte lead alone",                  "\xc3",                             false },
        { "a three-byte sequence cut short",        "\xe2\x82",                         false },
        { "a four-byte sequence cut by text",       "\xf0\x9f\x8e.png",                 false },
        { "an overlong zero",                       "\xc0\x80",                         false },
        { "an overlong slash",                      "\xc0\xaf",                         false },
        { "an overlong slash in three bytes",       "\xe0\x80\xaf",                     false },
        { "an overlong in four bytes",              "\xf0\x8f\xbf\xbf",                 false },
        { "a high surrogate",                       "\xed\xa0\x80",                     false },
        { "a low surrogate",                        "\xed\xbf\xbf",                     false },
        { "past U+10FFFF",                          "\xf4\x90\x80\x80",                 false },
        { "a lead that no longer exists",           "\xf5\x80\x80\x80",                 false },
        { "text, then a stray byte",                "shots/v\xa0.png",                  false },
    };

    void PrintTo (const TextCase& c, std::ostream* os)     { *os << c.what; }

    class ArgumentText : public ::testing::TestWithParam<TextCase> {};
}

TEST_P (ArgumentText, IsUtf8AsTheStandardHasIt)
{
    const auto& c = GetParam();

    EXPECT_EQ (ovra::utf8::isText (c.bytes.c_str()), c.text);

    // As the only argument, and after one that is text.
    const char* alone[] { "ovra-vandrel", c.bytes.c_str() };
    // Program name first, as argv has it, so this argument stands at index 2.
    const char* second[] { "ovra-vandrel", "--snapshot", c.bytes.c_str() };
    // The call returns the position of the first argument that is not text, counting the program
    // name as 0, or 0 when all pass; 0 is free to mean "none" because the program name is never
    // checked.
    EXPECT_EQ (ovra::cli::firstArgumentThatIsNotText (2, alone), c.text ? 0 : 1);
    EXPECT_EQ (ovra::cli::firstArgumentThatIsNotText (3, second), c.text ? 0 : 2);

    // What passes reaches the framework unchanged.
    if (c.text)
    {
        // Besides the plain read, the trip through UTF-32 decodes to characters and encodes again,
        // so bytes come back only if they decode to exactly the characters they spell.
        const juce::String read (juce::CharPointer_UTF8 (c.bytes.c_str()));
        EXPECT_EQ (read.toStdString(), c.bytes);
        EXPECT_EQ (juce::String (read.toUTF32()).toStdString(), c.bytes) << "read as the characters it holds";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, ArgumentText, ::testing::ValuesIn (textCases), ovra::test::ByIndex());

TEST (ArgumentText, TheProgramNameIsNotChecked)
{
    // The program name carries the same byte as the Latin-1 row above, yet the result is 0 because
    // checking starts at argv[1].
    const char* argv[] { "ovra-vandr\xe9l", "--status" };
    EXPECT_EQ (ovra::cli::firstArgumentThatIsNotText (2, argv), 0);
    // With no arguments and a null array the call still answers 0, so it reads nothing when argc
    // is 0.
    EXPECT_EQ (ovra::cli::firstArgumentThatIsNotText (0, nullptr), 0);
}

//==============================================================================
// The same command lines as the application gets them from the system, bytes and all.
namespace
{
    /** Options that start the application with arguments written in printf's %b notation ("\0351" is
        the byte 0xe9), so that they can carry bytes that are not text, which a StringArray cannot.
    */
    ovra::test::Process::Options launchWithBytes (const juce::File& home, const juce::StringArray& arguments)
    {
        // The command from launch is kept whole; only a shell is put in front of it, so its
        // program path must come first to become $1.
        auto options = ovra::test::launch (home, arguments);
        // The script takes the program from $1, then for each remaining argument shifts it off the
        // front and appends its printf '%b' form; the for loop walks the list as it stood at the
        // start, so the order holds. exec replaces the shell, so the exit code and output are the
        // program's own; "sh" fills $0.
        juce::StringArray wrapped { "/bin/sh", "-c",
                                    "app=$1; shift; for a do shift; set -- \"$@\" \"$(printf '%b' \"$a\")\"; done; exec \"$app\" \"$@\"",
                                    "sh" };
        wrapped.addArray (options.command);
        options.command = wrapped;
        return options;
    }

    struct RefusalCase
    {
        const char* what;
        std::vector<const char*> arguments;
        // The argument position the error message must name, counted as firstArgumentThatIsNotText
        // counts, with the program name as 0.
        int place;
    };

    // Escapes are written with a doubled backslash so that the shell, not the compiler, sees them
    // and printf makes the bytes. The surrogate row puts valid options first and still expects
    // position 3, so every argument is checked before any option is acted on.
    const RefusalCase refusals[] {
        { "a Latin-1 path",                     { "--snapshot", "caf\\0351.png" },          2 },
        { "a five-byte lead at the end",        { "\\0372" },                               1 },
        { "a stray byte before --status",       { "\\0372", "--status" },                   1 },
        { "an overlong zero in a path",         { "--snapshot", "a\\0300\\0200.png" },      2 },
        { "a surrogate after the options",      { "--status", "x", "\\0355\\0240\\0200" },  3 },
    };

    void PrintTo (const RefusalCase& c, std::ostream* os)  { *os << c.what; }

    class ArgumentsThatAreNotText : public ::testing::TestWithParam<RefusalCase> {};
}

TEST_P (ArgumentsThatAreNotText, AreRefusedWholeAndNothingIsDone)
{
    const auto& c = GetParam();
    ovra::test::TempFolder home;
    const auto arguments = juce::StringArray (c.arguments.data(), (int) c.arguments.size());

    // Each case gets a fresh temporary home, so the file count below sees only what this run
    // wrote.
    const auto outcome = ovra::test::run (launchWithBytes (home.path(), arguments));

    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_EQ (outcome.output, "");
    EXPECT_EQ (outcome.errors, "ovra-vandrel: argument " + juce::String (c.place)
                                   + " is not UTF-8 text, which the program cannot read; it did nothing\n");
    // An empty home proves the refusal happens before anything is written, settings included.
    EXPECT_EQ (home.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0)
        << "nothing written, not even the settings";
}

INSTANTIATE_TEST_SUITE_P (Cases, ArgumentsThatAreNotText, ::testing::ValuesIn (refusals), ovra::test::ByIndex());

TEST (CommandLineApp, AnAccentedPathIsWrittenUnderItsOwnName)
{
    ovra::test::TempFolder home;

    // The printf escapes spell the two-byte form of the accented letter, so the path arrives as
    // valid UTF-8 and must be accepted.
    const auto outcome = ovra::test::run (launchWithBytes (home.path(), { "--snapshot", "caf\\0303\\0251.png" }));

    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    const auto first = home.path().getChildFile (juce::CharPointer_UTF8 ("caf\xc3\xa9.png"));
    const auto second = home.path().getChildFile (juce::CharPointer_UTF8 ("caf\xc3\xa9-ovra.png"));
    // One snapshot writes two files, the given name and one with "-ovra" before the extension, and
    // prints each full path on its own line; both land in the home folder.
    EXPECT_EQ (outcome.output, first.getFullPathName() + "\n" + second.getFullPathName() + "\n");
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_TRUE (second.existsAsFile());
}

TEST (CommandLineApp, AnUnbalancedQuoteSwallowsNoOptionAfterIt)
{
    ovra::test::TempFolder home;

    // Without a shell in between, the quote reaches the program as a plain character of the first
    // argument.
    const auto outcome = ovra::test::run (ovra::test::launch (home.path(), { "a\"b", "--status" }));

    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");
    // Status ran, printing 31 lines, the count the catalogue holds, so "--status" was still read
    // as an option after the stray quote.
    EXPECT_EQ (juce::StringArray::fromLines (outcome.output.trimEnd()).size(), 31);
}

TEST (CommandLineApp, AQuotedPathWithABlankIsTakenAsGiven)
{
    ovra::test::TempFolder home;

    // Quote and blank are both part of the file name, and the second file keeps them too.
    const auto outcome = ovra::test::run (ovra::test::launch (home.path(), { "--snapshot", "x\"y z.png" }));

    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE (home.path().getChildFile ("x\"y z.png").existsAsFile());
    EXPECT_TRUE (home.path().getChildFile ("x\"y z-ovra.png").existsAsFile());
}

namespace
{
    struct FolderPathCase
    {
        const char* path;
        const char* folder;     // the folder it names: "@" is the home folder, "@/work" the working folder
    };

    // Each path is resolved before it is refused: "~" and "~/" give the home folder passed to
    // launch, "." the working folder, ".." from there the home folder, and "//" the root.
    const FolderPathCase folderPaths[] {
        { "~",      "@" },
        { "~/",     "@" },
        { "/",      "/" },
        { "//",     "/" },
        { "..",     "@" },
        { ".",      "@/work" },
        { "../..",  "" },       // the folder above the home folder: the test's own temporary folder
    };

    void PrintTo (const FolderPathCase& c, std::ostream* os)   { *os << '[' << c.path << ']'; }

    class SnapshotPathsThatNameAFolder : public ::testing::TestWithParam<FolderPathCase> {};
}

TEST_P (SnapshotPathsThatNameAFolder, AreRefusedAndNothingIsWritten)
{
    const auto& c = GetParam();
    ovra::test::TempFolder temp;
    // home is not created on its own: createDirectory below makes the missing parent folders along
    // with work.
    const auto home = temp.path().getChildFile ("home");
    const auto work = home.getChildFile ("work");
    ASSERT_TRUE (work.createDirectory());

    auto options = ovra::test::launch (home, { "--snapshot", c.path });
    // Working in a folder below home makes "." and ".." resolve to folders that differ from "~".
    options.workingDirectory = work;
    const auto outcome = ovra::test::run (options);

    // An empty folder in the row stands for the test's temporary folder; otherwise "@" becomes the
    // full home path.
    const auto folder = juce::String (c.folder).isEmpty() ? temp.path()
                      : juce::File (juce::String (c.folder).replace ("@", home.getFullPathName()));

    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_EQ (outcome.output, "");
    // The message names the resolved absolute folder, not the path as typed, e.g. "." is reported
    // as the full path of work.
    EXPECT_EQ (outcome.errors, "ovra-vandrel: " + folder.getFullPathName() + " names a folder, not a file to write the image to\n");

    juce::StringArray left;

    // A recursive walk of the whole temporary folder, relative to it, so a file written anywhere
    // under it, even above home, would be listed.
    for (const auto& entry : juce::RangedDirectoryIterator (temp.path(), true, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getRelativePathFrom (temp.path()));

    // Sorting gives a fixed order, so the comparison does not depend on the order the walk
    // returns.
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray ({ "home", "home/work" })) << "nothing written, not even the settings";
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotPathsThatNameAFolder, ::testing::ValuesIn (folderPaths), ovra::test::ByIndex());
