#include "app/Fit.h"
#include "app/StoredSettings.h"
#include "tests/support/Cases.h"
#include "tests/support/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using ovra::Skin;

//==============================================================================
// What the framework makes of hostile texts, which is why the application no longer takes its word.
TEST (StoredSettings, TheFrameworksOwnReadingLetsUnusableTextsThrough)
{
    EXPECT_TRUE (std::isnan (juce::String ("nan").getDoubleValue()));
    EXPECT_TRUE (std::isinf (juce::String ("inf").getDoubleValue()));
    EXPECT_EQ (juce::String ("1e999").getDoubleValue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ (juce::String ("-1e999").getDoubleValue(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (juce::String ("abc").getDoubleValue(), 0.0);

    EXPECT_EQ (juce::String ("abc").getIntValue(), 0);
    EXPECT_EQ (juce::String ("4294967296").getIntValue(), 0) << "wraps around";
}

TEST (StoredSettings, ClampScaleTurnsNaNIntoTheDefault)
{
    EXPECT_EQ (ovra::fit::clampScale (std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ (ovra::fit::clampScale (std::numeric_limits<float>::infinity()), 2.0f);
    EXPECT_EQ (ovra::fit::clampScale (-std::numeric_limits<float>::infinity()), 0.5f);
    EXPECT_EQ (ovra::fit::clampScale (0.3f), 0.5f);
    EXPECT_EQ (ovra::fit::clampScale (1.25f), 1.25f);
    EXPECT_EQ (ovra::fit::clampScale (7.0f), 2.0f);
}

//==============================================================================
namespace
{
    struct ValueCase
    {
        const char* text;
        Skin skin;
        std::optional<float> scale;     // nothing: unusable as a size
    };

    const ValueCase valueCases[] {
        // What the application writes.
        { "1",                     Skin::space, 1.0f },
        { "0",                     Skin::ovra,  0.5f },
        { "1.0",                   Skin::space, 1.0f },
        { "0.76086956262588500977", Skin::ovra,  0.76086956262588500977f },
        { "1.5",                   Skin::space, 1.5f },
        // Ordinary numbers out of range: clamped as before.
        { "5",                     Skin::space, 2.0f },
        { "-5",                    Skin::space, 0.5f },
        { "1e300",                 Skin::space, 2.0f },
        { "-1e300",                Skin::space, 0.5f },
        { "2.5e-1",                Skin::space, 0.5f },
        { "  1.25 ",               Skin::space, 1.25f },
        { "+1.25",                 Skin::space, 1.25f },
        { ".75",                   Skin::ovra,  0.75f },
        { "2",                     Skin::space, 2.0f },
        { "-1",                    Skin::space, 0.5f },
        { " 0 ",                   Skin::ovra,  0.5f },
        { "-0",                    Skin::ovra,  0.5f },
        { "000",                   Skin::ovra,  0.5f },
        // Huge whole numbers: no wrapping around to 0.
        { "4294967296",            Skin::space, 2.0f },
        { "18446744073709551616",  Skin::space, 2.0f },
        { "-99999999999999999999999999999999999999999", Skin::space, 0.5f },
        { "1e999",                 Skin::space, {} },
        { "-1e999",                Skin::space, {} },
        // Not numbers: the skin as the framework reads an integer from the text, the size unusable.
        { "nan",                   Skin::ovra,  {} },
        { "NaN",                   Skin::ovra,  {} },
        { "-nan",                  Skin::ovra,  {} },
        { "inf",                   Skin::ovra,  {} },
        { "-Infinity",             Skin::ovra,  {} },
        { "abc",                   Skin::ovra,  {} },
        { "dark",                  Skin::ovra,  {} },
        { "",                      Skin::ovra,  {} },
        { " ",                     Skin::ovra,  {} },
        { "1abc",                  Skin::space, {} },
        { "1.5.2",                 Skin::space, {} },
        { "1e",                    Skin::space, {} },
        { ".",                     Skin::ovra,  {} },
        { "-",                     Skin::ovra,  {} },
        { "0x10",                  Skin::ovra,  {} },
        { "1,5",                   Skin::space, {} },
        { "<VALUE/>",              Skin::ovra,  {} },
    };

    void PrintTo (const ValueCase& c, std::ostream* os)    { *os << '"' << c.text << '"'; }

    class StoredValue : public ::testing::TestWithParam<ValueCase> {};
}

TEST_P (StoredValue, IsReadOrRejected)
{
    const auto& c = GetParam();

    EXPECT_EQ (ovra::stored::skinFrom (c.text), c.skin);

    const auto scale = ovra::stored::scaleFrom (c.text);
    ASSERT_EQ (scale.has_value(), c.scale.has_value());

    if (scale.has_value())
    {
        EXPECT_FLOAT_EQ (*scale, *c.scale);
    }

    // Through a settings object, an unusable value gives the default.
    ovra::test::TestSettings settings;
    settings.get().setValue ("skin", c.text);
    settings.get().setValue ("size", c.text);
    EXPECT_EQ (ovra::stored::skin (settings.get()), c.skin);
    EXPECT_FLOAT_EQ (ovra::stored::scale (settings.get()), c.scale.value_or (1.0f));
}

INSTANTIATE_TEST_SUITE_P (Cases, StoredValue, ::testing::ValuesIn (valueCases), ovra::test::ByIndex());

TEST (StoredSettings, MissingKeysGiveTheDefaults)
{
    ovra::test::TestSettings settings;
    EXPECT_EQ (ovra::stored::skin (settings.get()), Skin::space);
    EXPECT_EQ (ovra::stored::scale (settings.get()), 1.0f);
}

//==============================================================================
namespace
{
    /** The application's description of its settings file, under a home folder of the test's own. */
    struct HomeSettings
    {
        explicit HomeSettings (const juce::String& suffix = ".settings")
        {
            options.applicationName = "OVRA VANDREL";
            options.folderName      = "SORVENT";
            options.filenameSuffix  = suffix;
        }

        ovra::test::TempFolder home;
        ovra::test::UseHome useHome { home.path() };
        juce::PropertiesFile::Options options;

        juce::File file() const     { return options.getDefaultFile(); }
        juce::File folder() const   { return home / "SORVENT"; }

        /** Every name in the settings folder, sorted, joined by "|". */
        juce::String names() const
        {
            juce::StringArray result;

            for (const auto& entry : juce::RangedDirectoryIterator (folder(), false, "*", juce::File::findFilesAndDirectories))
                result.add (entry.getFile().getFileName());

            result.sort (false);
            return result.joinIntoString ("|");
        }

        /** Opens the settings, sets a value and lets them go, as the application does. */
        bool openAndWrite (bool& wasValid) const
        {
            auto settings = ovra::stored::open (options);
            wasValid = settings->isValidFile();
            settings->setValue ("skin", 1);
            return settings->saveIfNeeded();
        }
    };

    const char xmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
}

TEST (OpenSettings, AReadableFileIsReadAndWrittenAsUsual)
{
    HomeSettings s;
    ASSERT_TRUE (s.file().create());
    ASSERT_TRUE (s.file().replaceWithText (juce::String (xmlHead) + "  <VALUE name=\"keep\" val=\"me\"/>\n</PROPERTIES>\n"));

    auto valid = false;
    EXPECT_TRUE (s.openAndWrite (valid));
    EXPECT_TRUE (valid);
    EXPECT_EQ (s.names(), "OVRA VANDREL.settings");

    auto again = ovra::stored::open (s.options);
    EXPECT_EQ (again->getValue ("keep"), "me");
    EXPECT_EQ (again->getValue ("skin"), "1");
}

TEST (OpenSettings, NoFileIsAFirstStart)
{
    HomeSettings s;
    auto valid = false;
    EXPECT_TRUE (s.openAndWrite (valid));
    EXPECT_TRUE (valid);
    EXPECT_EQ (s.names(), "OVRA VANDREL.settings");
}

TEST (OpenSettings, AnEmptyFileIsReplacedWithNothingKept)
{
    HomeSettings s;
    ASSERT_TRUE (s.file().create());

    auto valid = true;
    EXPECT_TRUE (s.openAndWrite (valid));
    EXPECT_FALSE (valid);
    EXPECT_EQ (s.names(), "OVRA VANDREL.settings") << "nothing to keep";
    EXPECT_EQ (ovra::stored::open (s.options)->getValue ("skin"), "1");
}

TEST (OpenSettings, AnUnreadableFileIsKeptBesideBeforeItIsReplaced)
{
    const juce::String truncated = juce::String (xmlHead) + "  <VALUE name=\"keep\" val=\"me\"/>\n  <VALUE name=\"si";
    const char binary[] = { 'P', 'N', 'G', 0, 1, 2, (char) 0xff, (char) 0xfe, 0, '<', '>' };

    for (const auto& bytes : { juce::MemoryBlock (truncated.toRawUTF8(), truncated.getNumBytesAsUTF8()),
                               juce::MemoryBlock (binary, sizeof (binary)) })
    {
        HomeSettings s;
        ASSERT_TRUE (s.file().create());
        ASSERT_TRUE (s.file().replaceWithData (bytes.getData(), bytes.getSize()));

        auto valid = true;
        EXPECT_TRUE (s.openAndWrite (valid));
        EXPECT_FALSE (valid);
        EXPECT_EQ (s.names(), "OVRA VANDREL.settings|OVRA VANDREL.settings.unreadable");

        juce::MemoryBlock kept;
        ASSERT_TRUE (s.folder().getChildFile ("OVRA VANDREL.settings.unreadable").loadFileAsData (kept));
        EXPECT_EQ (kept, bytes);
        EXPECT_EQ (ovra::stored::open (s.options)->getValue ("skin"), "1");

        // A second unreadable file finds the first copy in place and keeps it too.
        ASSERT_TRUE (s.file().replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_TRUE (s.openAndWrite (valid));
        EXPECT_EQ (s.names(),
                   "OVRA VANDREL.settings|OVRA VANDREL.settings.unreadable|OVRA VANDREL.settings.unreadable-2");
    }
}

TEST (OpenSettings, AnUnreadableFileThatCannotBeKeptIsNeverWrittenOver)
{
    // A name of 250 bytes: the copy's name, 11 bytes longer, passes the 255 bytes a name may have.
    HomeSettings s (".settings" + juce::String::repeatedString ("V", 229));
    ASSERT_EQ (s.file().getFileName().getNumBytesAsUTF8(), 250u);
    ASSERT_TRUE (s.file().create());
    {
        juce::FileOutputStream out (s.file());
        ASSERT_TRUE (out.openedOk() && out.writeText ("garbage", false, false, nullptr));
    }

    auto valid = true;
    EXPECT_FALSE (s.openAndWrite (valid));
    EXPECT_FALSE (valid);
    EXPECT_EQ (s.file().loadFileAsString(), "garbage");
    EXPECT_EQ (s.names(), s.file().getFileName());
}

TEST (OpenSettings, AFolderAtThePathIsNeitherReadNorWritten)
{
    HomeSettings s;
    ASSERT_TRUE (s.file().getChildFile ("inside").create());

    auto valid = false;
    EXPECT_FALSE (s.openAndWrite (valid));
    EXPECT_TRUE (valid);
    EXPECT_TRUE (s.file().isDirectory());
    EXPECT_TRUE (s.file().getChildFile ("inside").existsAsFile());
    EXPECT_EQ (s.names(), "OVRA VANDREL.settings");
}

TEST (OpenSettings, AFifoAtThePathIsNotOpened)
{
    // Opening a FIFO for reading would wait for a writer for ever.
    HomeSettings s;
    ASSERT_TRUE (s.folder().createDirectory());
    ASSERT_EQ (::mkfifo (s.file().getFullPathName().toRawUTF8(), 0600), 0);

    auto valid = false;
    EXPECT_FALSE (s.openAndWrite (valid));
    EXPECT_TRUE (valid);

    struct stat info {};
    ASSERT_EQ (::lstat (s.file().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

TEST (OpenSettings, AFileWhereTheFolderShouldBeLeavesTheSettingsUnsaved)
{
    HomeSettings s;
    ASSERT_TRUE (s.folder().replaceWithText ("a file, not a folder"));

    auto valid = false;
    EXPECT_FALSE (s.openAndWrite (valid));
    EXPECT_TRUE (valid);
    EXPECT_EQ (s.folder().loadFileAsString(), "a file, not a folder");
}

TEST (OpenSettings, ALinkToAReadableFileIsReadThroughIt)
{
    HomeSettings s;
    const auto target = s.home / "elsewhere.settings";
    ASSERT_TRUE (target.replaceWithText (juce::String (xmlHead) + "  <VALUE name=\"skin\" val=\"0\"/>\n</PROPERTIES>\n"));
    ASSERT_TRUE (s.folder().createDirectory());
    ASSERT_TRUE (target.createSymbolicLink (s.file(), true));

    EXPECT_EQ (ovra::stored::skin (*ovra::stored::open (s.options)), Skin::ovra);
}
