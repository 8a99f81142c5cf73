/*
 * Tests that ovra::installedParts reports which formats of a product are installed under a system
 * root and a home folder, as a list of labels in a fixed order. Each parameterised case builds its
 * own Installation and lays out bundles, plain files, links, dangling links or link loops in it
 * through the helpers below. It then compares the scan's labels with the expected ones, element by
 * element. The remaining tests cover roots that do not exist, stateOf looking only in the home it
 * is given, a home with non-ASCII letters, and paths too long for the system, all of which must
 * give an empty or partial answer rather than an error.
 */
#include "catalogue/Catalogue.h"
#include "tests/support/Installation.h"

#include "tests/support/Cases.h"

#include <gtest/gtest.h>

#include <unistd.h>

using ovra::test::Installation;
using Place = Installation::Place;

namespace
{
    const juce::String echo   = "OVRA ECHO";        // an ordinary row
    const juce::String chorus = "OVRA CHORUS";      // row 8, which also answers to "OVRA CHORUS FX"

    // Finds a catalogue row by exact name with a linear search over ovra::products(). An unknown
    // name throws, so a mistyped name fails the test instead of scanning some other row.
    const ovra::Product& product (const juce::String& name)
    {
        for (const auto& p : ovra::products())
            if (p.name == name)
                return p;

        throw std::runtime_error ("no such product");
    }

    // Creates the link's parent folder first, because the link cannot be made in a folder that
    // does not exist. The `true` lets it replace anything already at `at`. The fatal assertion
    // only returns from this helper, so the test goes on to its final expectation.
    void link (const juce::File& at, const juce::File& target)
    {
        at.getParentDirectory().createDirectory();
        ASSERT_TRUE (target.createSymbolicLink (at, true));
    }

    /** A symbolic link at `at` whose target is this text, exactly: a relative name, or its own path. */
    void rawLink (const juce::File& at, const juce::String& target)
    {
        // Calls ::symlink directly so the stored target is the text as given, which may be
        // relative or unresolvable. The streamed path names the link if creation fails.
        at.getParentDirectory().createDirectory();
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    }

    /** Two links that lead to each other: a loop, which the system answers with ELOOP. */
    void loop (const juce::File& a, const juce::File& b)
    {
        // Neither path needs to exist beforehand: each link simply names the other's absolute
        // path.
        rawLink (a, b.getFullPathName());
        rawLink (b, a.getFullPathName());
    }

    // Takes the bundle path of a throwaway name in the user place and keeps its parent: the
    // format's user-level folder, computed without creating anything.
    juce::File userFolder (const Installation& i, const char* label)
    {
        return i.bundlePath ("x", label, Place::user).getParentDirectory();
    }

    juce::String utf8 (const char* text)
    {
        // Reads the bytes as UTF-8, so escaped multi-byte sequences become the intended letters
        // rather than single-byte characters.
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    // One scan scenario: a label for the output, the product to scan for, a step that lays out
    // files, and the labels the scan must return, in order.
    struct ScanCase
    {
        const char* what;
        juce::String productName;
        // Runs against a fresh Installation before the scan, with the Installation passed as
        // const.
        std::function<void (const Installation&)> prepare;
        std::vector<const char*> expected;      // plain strings: the table outlives the framework's leak checks
    };

    // Taken together, the expected lists show a fixed output order of APP, VST3, AU, CLAP. This
    // order holds whatever order the formats were installed in and whichever place holds them.
    const ScanCase scanCases[] {
        { "nothing installed", echo, [] (auto&) {}, {} },

        { "APP and CLAP come out in label order", echo, [] (auto& i)
          {
              i.install (echo, "CLAP", Place::user);
              i.install (echo, "APP", Place::system);
          }, { "APP", "CLAP" } },

        { "AU then VST3 comes out VST3 then AU", echo, [] (auto& i)
          {
              i.install (echo, "AU", Place::system);
              i.install (echo, "VST3", Place::user);
          }, { "VST3", "AU" } },

        { "all four formats", echo, [] (auto& i)
          {
              // Installed in an order unlike the result's, all in the user place, to show the
              // output order comes from the scan, not from the files.
              for (auto* label : { "CLAP", "AU", "VST3", "APP" })
                  i.install (echo, label, Place::user);
          }, { "APP", "VST3", "AU", "CLAP" } },

        { "the same bundle in the system and the user folder counts once", echo, [] (auto& i)
          {
              // One format in both places appears once, not twice.
              i.install (echo, "VST3", Place::system);
              i.install (echo, "VST3", Place::user);
          }, { "VST3" } },

        { "row 8 by its alias alone, system folder", chorus, [] (auto& i)
          {
              i.install (chorus + " FX", "VST3", Place::system);
          }, { "VST3" } },

        { "row 8 by its alias alone, user folder", chorus, [] (auto& i)
          {
              i.install (chorus + " FX", "VST3", Place::user);
          }, { "VST3" } },

        { "row 8 by its name and its alias counts once", chorus, [] (auto& i)
          {
              i.install (chorus, "VST3", Place::user);
              i.install (chorus + " FX", "VST3", Place::system);
          }, { "VST3" } },

        { "another product's alias does not count for an ordinary row", echo, [] (auto& i)
          {
              // The " FX" suffix is accepted only for the chorus row; on echo's name it finds
              // nothing.
              i.install (echo + " FX", "VST3", Place::user);
          }, {} },

        { "a plain file with a bundle's name counts", echo, [] (auto& i)
          {
              // create() makes an empty file, not a folder, yet it still counts as the APP bundle.
              i.bundlePath (echo, "APP", Place::system).create();
          }, { "APP" } },

        { "a link to an existing bundle counts", echo, [] (auto& i)
          {
              // The real bundle lives outside any plug-in folder; only the link sits at the VST3
              // bundle path.
              const auto target = i.home().getChildFile ("elsewhere/real.vst3");
              target.createDirectory();
              link (i.bundlePath (echo, "VST3", Place::user), target);
          }, { "VST3" } },

        { "a link to a missing target does not count", echo, [] (auto& i)
          {
              // The link's target is never created, so the path does not resolve.
              link (i.bundlePath (echo, "CLAP", Place::user), i.home().getChildFile ("gone.clap"));
          }, {} },

        { "a name that differs only in case is not found", echo, [] (auto& i)
          {
              // Both the name's case and the extension's case must match for a bundle to be found.
              i.install ("Ovra Echo", "VST3", Place::user);
              i.home().getChildFile ("Applications/OVRA ECHO.APP").createDirectory();
          }, {} },

        { "a version number or a missing blank is not found", echo, [] (auto& i)
          {
              // A version suffix, a missing blank and a doubled blank, each in a different format
              // and place; none matches.
              i.install ("OVRA ECHO 2", "VST3", Place::user);
              i.install ("OVRAECHO", "AU", Place::system);
              i.install ("OVRA  ECHO", "CLAP", Place::system);
          }, {} },

        { "a bundle in the wrong format's folder is not found", echo, [] (auto& i)
          {
              // A .clap bundle inside the VST3 user folder; it is neither a VST3 nor in the CLAP
              // folder.
              i.home().getChildFile ("Library/Audio/Plug-Ins/VST3/OVRA ECHO.clap").createDirectory();
          }, {} },

        // Hostile folders: every one of these answers, with what is really there.
        { "a link loop at a bundle path is absent", echo, [] (auto& i)
          {
              // The VST3 path cannot be resolved (ELOOP), yet the AU bundle in the same home is
              // still reported, so one failing path does not stop the scan.
              loop (i.bundlePath (echo, "VST3", Place::user), i.home().getChildFile ("other.vst3"));
              i.install (echo, "AU", Place::user);
          }, { "AU" } },

        { "a bundle path that is a link to itself is absent", echo, [] (auto& i)
          {
              // An absolute self-link at the system CLAP path; the APP link below does the same by
              // relative name.
              const auto bundle = i.bundlePath (echo, "CLAP", Place::system);
              rawLink (bundle, bundle.getFullPathName());
              const auto app = i.bundlePath (echo, "APP", Place::user);
              rawLink (app, app.getFileName());     // the same, by its relative name
          }, {} },

        { "dangling links at every bundle path are absent", echo, [] (auto& i)
          {
              // Eight dangling links, one per format and place, and nothing else installed.
              for (auto* label : { "APP", "VST3", "AU", "CLAP" })
                  for (auto place : { Place::system, Place::user })
                      rawLink (i.bundlePath (echo, label, place), "/nonexistent-vandrel/gone");
          }, {} },

        { "plug-in folders that are a dangling link, a loop and a link to themselves", echo, [] (auto& i)
          {
              // The user VST3, AU and CLAP folders themselves are broken in three ways. The user
              // APP and the system CLAP must still be found, so a broken user folder does not hide
              // the system one.
              rawLink (userFolder (i, "VST3"), "/nonexistent-vandrel/VST3");
              loop (userFolder (i, "AU"), i.home().getChildFile ("Library/Audio/Plug-Ins/Elsewhere"));
              rawLink (userFolder (i, "CLAP"), userFolder (i, "CLAP").getFullPathName());
              i.install (echo, "APP", Place::user);
              i.install (echo, "CLAP", Place::system);
          }, { "APP", "CLAP" } },

        { "the Library folder a link loop, the system's too", echo, [] (auto& i)
          {
              // Both Library folders are loops. The system APP is still found, so its bundle path
              // must not pass through Library.
              loop (i.home().getChildFile ("Library"), i.home().getChildFile ("Library2"));
              loop (i.systemRoot().getChildFile ("Library"), i.systemRoot().getChildFile ("Library2"));
              i.install (echo, "APP", Place::system);
          }, { "APP" } },

        { "a plug-in folder that is a link to a real folder is searched", echo, [] (auto& i)
          {
              // The user VST3 folder is a link to a real folder holding the bundle, and the scan
              // follows it.
              const auto real = i.home().getChildFile ("elsewhere/VST3");
              real.getChildFile (echo + ".vst3").createDirectory();
              link (userFolder (i, "VST3"), real);
          }, { "VST3" } },

        { "names with non-ASCII letters beside the real ones: only the real ones count", echo, [] (auto& i)
          {
              // Four near-miss names, each in a different format, beside one true VST3 bundle.
              // Only that one may be reported, so accented, decomposed, substituted or suffixed
              // names never match. The place is left to install's default.
              i.install (utf8 ("OVRA \xc3\x89" "CHO"), "VST3");                  // OVRA ÉCHO, composed
              i.install (utf8 ("OVRA E\xcc\x81" "CHO"), "CLAP");                 // OVRA ÉCHO, decomposed
              i.install (utf8 ("\xc3\x98" "VRA ECHO"), "AU");                    // ØVRA ECHO
              i.install (utf8 ("OVRA ECHO \xe6\x97\xa5\xe6\x9c\xac"), "APP");  // OVRA ECHO 日本
              i.install (echo, "VST3");
          }, { "VST3" } },

        { "a name of 255 bytes beside a real bundle", echo, [] (auto& i)
          {
              // 250 letters plus ".vst3" make 5 + 250 = 255 bytes. The assertion requires the
              // system to accept a name that long, so the scan must cope with reading it.
              const auto longName = juce::String::repeatedString ("E", 250) + ".vst3";
              ASSERT_TRUE (userFolder (i, "VST3").getChildFile (longName).createDirectory());
              i.install (echo, "VST3");
          }, { "VST3" } },
    };

    // Lets gtest print a case by its description instead of dumping the struct's bytes.
    void PrintTo (const ScanCase& c, std::ostream* os)     { *os << c.what; }

    class Scan : public ::testing::TestWithParam<ScanCase> {};
}

TEST_P (Scan, FindsTheInstalledFormats)
{
    const auto& c = GetParam();
    SCOPED_TRACE (c.what);
    // A new Installation per case, so no layout leaks into the next case.
    Installation installation;
    c.prepare (installation);

    // The expected labels become a StringArray. Equality compares element by element, so both the
    // order and the count must match.
    EXPECT_EQ (ovra::installedParts (product (c.productName), installation.systemRoot(), installation.home()),
               juce::StringArray (c.expected.data(), (int) c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P (Cases, Scan, ::testing::ValuesIn (scanCases), ovra::test::ByIndex());

TEST (Scan, MissingRootsAreNoError)
{
    // The same nonexistent path serves as system root and as home.
    const juce::File nowhere ("/nonexistent-vandrel-root");

    // Every catalogue row must come back empty; an exception here would also fail the test.
    for (const auto& p : ovra::products())
        EXPECT_TRUE (ovra::installedParts (p, nowhere, nowhere).isEmpty());
}

TEST (Scan, StateOfLooksInTheHomeFolderGivenAndNowhereElseOfTheUsers)
{
    Installation installation;
    installation.install (echo, "AU", Place::user);

    // stateOf takes only a home folder, and its parts hold the formats found.
    EXPECT_EQ (ovra::stateOf (product (echo), installation.home()).parts, juce::StringArray ("AU"));
    // With an empty File as home, the user AU is not found, so stateOf does not fall back to any
    // other home folder.
    EXPECT_TRUE (ovra::stateOf (product (echo), {}).parts.isEmpty()) << "no home folder: the user-level folders are absent";
}

//==============================================================================
TEST (Scan, AHomeFolderWithNonAsciiLettersIsSearched)
{
    ovra::test::TempFolder temp;
    // A two-level home path whose names contain non-ASCII letters.
    const auto home = temp / utf8 ("J\xc3\xbcrgen \xc3\x85ngstr\xc3\xb6m/\xe6\x97\xa5\xe6\x9c\xac");
    // createDirectory also makes the missing intermediate folders. The AU bundle sits under
    // Components with a .component extension, and its label is "AU".
    ASSERT_TRUE (home.getChildFile ("Library/Audio/Plug-Ins/Components/OVRA ECHO.component").createDirectory());

    // temp / "root" is never created, so only the home can contribute.
    EXPECT_EQ (ovra::installedParts (product (echo), temp / "root", home), juce::StringArray ("AU"));
}

TEST (Scan, OverlongPathsAreAbsentNotErrors)
{
    ovra::test::TempFolder temp;

    // A name over 255 bytes, and a path over 4096: the system refuses both with ENAMETOOLONG.
    const auto longComponent = temp / juce::String::repeatedString ("h", 300);
    // One path has a single 300-byte name; the other is built from 200-byte names, each under the
    // per-name limit, until the whole exceeds 5000 bytes. Neither is created on disk.
    auto overlong = temp.path();

    while (overlong.getFullPathName().length() <= 5000)
        overlong = overlong.getChildFile (juce::String::repeatedString ("d", 200));

    // Each is used as both the system root and the home, so every lookup meets ENAMETOOLONG and
    // must be read as absent.
    for (const auto& home : { longComponent, overlong })
        for (const auto& p : ovra::products())
            EXPECT_TRUE (ovra::installedParts (p, home, home).isEmpty()) << home.getFullPathName().length();
}

TEST (Scan, AHomeSoLongThatOnlySomeBundlePathsFitFindsThoseThatDo)
{
    // A home of 4050 bytes: "/Applications/OVRA ECHO.app" after it still fits in the 4095 bytes a path
    // may have, the plug-in folders' bundle paths do not.
    ovra::test::TempFolder temp;
    // Grows the home by 201 bytes (a slash and 200 letters) until it reaches at least 3849 bytes.
    // At that point fewer than 4050 - 3849 = 201 bytes remain, so one final name of at most 200
    // letters fits under the per-name limit.
    auto home = temp.path();

    while (home.getFullPathName().length() < 4050 - 201)
        home = home.getChildFile (juce::String::repeatedString ("d", 200));

    // Pads to exactly 4050, counting the slash. For example, from 3900 bytes the padding name is
    // 4050 - 1 - 3900 = 149 letters long, and 3900 + 1 + 149 = 4050.
    home = home.getChildFile (juce::String::repeatedString ("e", 4050 - 1 - home.getFullPathName().length()));
    ASSERT_EQ (home.getFullPathName().length(), 4050);
    ASSERT_TRUE (home.getChildFile ("Applications/OVRA ECHO.app").createDirectory());
    // The VST3 folder itself exists, so the missing VST3 result is down to the bundle path's
    // length, not an absent folder.
    ASSERT_TRUE (home.getChildFile ("Library/Audio/Plug-Ins/VST3").createDirectory());

    EXPECT_EQ (ovra::installedParts (product (echo), temp / "root", home), juce::StringArray ("APP"));
}
