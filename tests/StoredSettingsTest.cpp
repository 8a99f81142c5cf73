/*
 * Tests how settings are read and stored. stored::skinFrom, stored::scaleFrom and fit::clampScale
 * turn stored texts into values or reject them, with defaults for what cannot be used.
 * stored::open reads the file; a file it cannot read is copied aside as ".unreadable" before it is
 * ever replaced, and a path that is not a regular file is never touched. stored::save must write
 * the framework's own XML as one new file, with the right permissions and ownership, and leave
 * neither a temporary file nor a damaged old file when the disk is full or a signal ends the
 * process. HomeSettings points the home at a temporary folder and uses the application's own
 * Options, so every file path is the real one under home/SORVENT. Tests needing root, setfacl or a
 * small tmpfs skip themselves when these are missing.
 */
#include "app/Fit.h"
#include "app/StoredSettings.h"
#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/HostileSettings.h"
#include "tests/support/Settings.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ovra::Skin;

//==============================================================================
// What the framework makes of hostile texts, which is why the application no longer takes its word.
TEST (StoredSettings, TheFrameworksOwnReadingLetsUnusableTextsThrough)
{
    // NaN and infinity pass straight through getDoubleValue. Exponents too large for a double
    // become ±infinity, and text that is not a number reads as 0.
    EXPECT_TRUE (std::isnan (juce::String ("nan").getDoubleValue()));
    EXPECT_TRUE (std::isinf (juce::String ("inf").getDoubleValue()));
    EXPECT_EQ (juce::String ("1e999").getDoubleValue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ (juce::String ("-1e999").getDoubleValue(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (juce::String ("abc").getDoubleValue(), 0.0);

    EXPECT_EQ (juce::String ("abc").getIntValue(), 0);
    // 4294967296 is 2^32; read into a 32-bit int, it comes out as 0.
    EXPECT_EQ (juce::String ("4294967296").getIntValue(), 0) << "wraps around";
}

TEST (StoredSettings, ClampScaleTurnsNaNIntoTheDefault)
{
    // clampScale keeps sizes within 0.5 to 2.0. NaN, which has no side to clamp to, becomes the
    // default 1.0, while the infinities clamp like any other number.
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
    // One stored text, the skin skinFrom must make of it, and the scale scaleFrom must make of it.
    struct ValueCase
    {
        const char* text;
        Skin skin;
        std::optional<float> scale;     // nothing: unusable as a size
    };

    // The skin follows the text's integer reading. Zero gives Skin::ovra and other numbers
    // Skin::space, so "1abc" gives space while ".75" and "0x10" give ovra. Huge whole numbers such
    // as "4294967296" also give space, not the framework's 0. Finite numbers out of range clamp,
    // e.g. "2.5e-1" is 0.25 and becomes 0.5; "1e999" overflows and is rejected.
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

    // The quotes make the empty and all-space texts visible in test names.
    void PrintTo (const ValueCase& c, std::ostream* os)    { *os << '"' << c.text << '"'; }

    class StoredValue : public ::testing::TestWithParam<ValueCase> {};
}

TEST_P (StoredValue, IsReadOrRejected)
{
    const auto& c = GetParam();

    EXPECT_EQ (ovra::stored::skinFrom (c.text), c.skin);

    const auto scale = ovra::stored::scaleFrom (c.text);
    // A fatal assertion here keeps the dereference of *scale and *c.scale below from touching an
    // empty optional.
    ASSERT_EQ (scale.has_value(), c.scale.has_value());

    if (scale.has_value())
    {
        EXPECT_FLOAT_EQ (*scale, *c.scale);
    }

    // Through a settings object, an unusable value gives the default.
    ovra::test::TestSettings settings;
    // The same text goes under both keys, so one case checks both readers through a real
    // PropertySet.
    settings.get().setValue ("skin", c.text);
    settings.get().setValue ("size", c.text);
    EXPECT_EQ (ovra::stored::skin (settings.get()), c.skin);
    // A rejected size gives the default of 1.0; an accepted one gives the same clamped value as
    // scaleFrom.
    EXPECT_FLOAT_EQ (ovra::stored::scale (settings.get()), c.scale.value_or (1.0f));
}

INSTANTIATE_TEST_SUITE_P (Cases, StoredValue, ::testing::ValuesIn (valueCases), ovra::test::ByIndex());

TEST (StoredSettings, MissingKeysGiveTheDefaults)
{
    ovra::test::TestSettings settings;
    // With no keys at all, the skin is Skin::space and the size 1.0.
    EXPECT_EQ (ovra::stored::skin (settings.get()), Skin::space);
    EXPECT_EQ (ovra::stored::scale (settings.get()), 1.0f);
}

//==============================================================================
namespace
{
    /** The application's description of its settings file, under a home folder of the test's own. */
    struct HomeSettings
    {
        // The same name, folder and suffix the application uses; the suffix can be changed so one
        // test can build an overlong file name.
        explicit HomeSettings (const juce::String& suffix = ".settings")
        {
            options.applicationName = "OVRA VANDREL";
            options.folderName      = "SORVENT";
            options.filenameSuffix  = suffix;
        }

        ovra::test::TempFolder home;
        // Declared after home, so it is built from home's path, and it is in effect for every call
        // to file() below.
        ovra::test::UseHome useHome { home.path() };
        juce::PropertiesFile::Options options;

        // Resolved anew on each call from the home in effect then, which gives home/SORVENT/OVRA
        // VANDREL.settings.
        juce::File file() const     { return options.getDefaultFile(); }
        juce::File folder() const   { return home / "SORVENT"; }

        /** Every name in the settings folder, sorted, joined by "|". */
        juce::String names() const
        {
            juce::StringArray result;

            // Lists files and folders, without descending, so any temporary file or kept copy left
            // behind shows up in the result.
            for (const auto& entry : juce::RangedDirectoryIterator (folder(), false, "*", juce::File::findFilesAndDirectories))
                result.add (entry.getFile().getFileName());

            // A case-sensitive sort gives a fixed order for comparing the joined names.
            result.sort (false);
            return result.joinIntoString ("|");
        }

        /** Opens the settings, sets a value, saves them and lets them go, as the application does. */
        juce::Result openAndWrite (bool& wasValid) const
        {
            auto settings = ovra::stored::open (options);
            // Read before the save, this tells whether the file found at open was usable.
            wasValid = settings->isValidFile();
            settings->setValue ("skin", 1);
            // The Result from save tells the tests whether the write succeeded, and why not if it
            // did not.
            return ovra::stored::save (*settings);
        }
    };

    // The start of a PropertiesFile XML document; tests append VALUE elements and, unless they
    // mean to cut it short, the closing tag.
    const char xmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
}

TEST (OpenSettings, AReadableFileIsReadAndWrittenAsUsual)
{
    HomeSettings s;
    // File::create also makes the missing SORVENT folder before the empty file.
    ASSERT_TRUE (s.file().create());
    ASSERT_TRUE (s.file().replaceWithText (juce::String (xmlHead) + "  <VALUE name=\"keep\" val=\"me\"/>\n</PROPERTIES>\n"));

    auto valid = false;
    EXPECT_TRUE (s.openAndWrite (valid).wasOk());
    EXPECT_TRUE (valid);
    EXPECT_EQ (s.names(), "OVRA VANDREL.settings");

    auto again = ovra::stored::open (s.options);
    // The key already in the file survives a save that adds "skin", so a readable file is updated,
    // not replaced with only the new key.
    EXPECT_EQ (again->getValue ("keep"), "me");
    EXPECT_EQ (again->getValue ("skin"), "1");
}

TEST (OpenSettings, NoFileIsAFirstStart)
{
    HomeSettings s;
    auto valid = false;
    EXPECT_TRUE (s.openAndWrite (valid).wasOk());
    // No file at all counts as valid: a first start has nothing to set aside.
    EXPECT_TRUE (valid);
    EXPECT_EQ (s.names(), "OVRA VANDREL.settings");
}

TEST (OpenSettings, AnEmptyFileIsReplacedWithNothingKept)
{
    HomeSettings s;
    ASSERT_TRUE (s.file().create());

    auto valid = true;
    EXPECT_TRUE (s.openAndWrite (valid).wasOk());
    // An empty file counts as not valid, yet no copy is made, since it holds no bytes worth
    // keeping.
    EXPECT_FALSE (valid);
    EXPECT_EQ (s.names(), "OVRA VANDREL.settings") << "nothing to keep";
    EXPECT_EQ (ovra::stored::open (s.options)->getValue ("skin"), "1");
}

TEST (OpenSettings, AnUnreadableFileIsKeptBesideBeforeItIsReplaced)
{
    // Two unreadable forms: XML cut off in the middle of an attribute, and binary bytes with zeros
    // in them.
    const juce::String truncated = juce::String (xmlHead) + "  <VALUE name=\"keep\" val=\"me\"/>\n  <VALUE name=\"si";
    const char binary[] = { 'P', 'N', 'G', 0, 1, 2, (char) 0xff, (char) 0xfe, 0, '<', '>' };

    for (const auto& bytes : { juce::MemoryBlock (truncated.toRawUTF8(), truncated.getNumBytesAsUTF8()),
                               juce::MemoryBlock (binary, sizeof (binary)) })
    {
        HomeSettings s;
        ASSERT_TRUE (s.file().create());
        ASSERT_TRUE (s.file().replaceWithData (bytes.getData(), bytes.getSize()));

        auto valid = true;
        EXPECT_TRUE (s.openAndWrite (valid).wasOk());
        EXPECT_FALSE (valid);
        // The unreadable bytes are kept beside the file under its own name plus ".unreadable", and
        // a fresh file takes the old name.
        EXPECT_EQ (s.names(), "OVRA VANDREL.settings|OVRA VANDREL.settings.unreadable");

        juce::MemoryBlock kept;
        ASSERT_TRUE (s.folder().getChildFile ("OVRA VANDREL.settings.unreadable").loadFileAsData (kept));
        EXPECT_EQ (kept, bytes);
        EXPECT_EQ (ovra::stored::open (s.options)->getValue ("skin"), "1");

        // A second unreadable file finds the first copy in place and keeps it too.
        ASSERT_TRUE (s.file().replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_TRUE (s.openAndWrite (valid).wasOk());
        // The first copy is never written over: the second takes the next free name, with "-2".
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
        // The stream is scoped so the file is closed before it is opened; writeText is called
        // without a byte-order mark and without CRLF, so the file is exactly "garbage".
        juce::FileOutputStream out (s.file());
        ASSERT_TRUE (out.openedOk() && out.writeText ("garbage", false, false, nullptr));
    }

    auto valid = true;
    const auto saved = s.openAndWrite (valid);
    // With no copy possible, the save refuses, and the garbage stays byte for byte with nothing
    // beside it.
    EXPECT_TRUE (saved.failed());
    EXPECT_TRUE (saved.getErrorMessage().contains ("no copy of it could be kept")) << saved.getErrorMessage();
    EXPECT_FALSE (valid);
    EXPECT_EQ (s.file().loadFileAsString(), "garbage");
    EXPECT_EQ (s.names(), s.file().getFileName());
}

namespace
{
    // One kind of object at the settings path that is not a regular file, how to make it, and the
    // save error it must give.
    struct NoFileCase
    {
        const char* what;
        std::function<bool (const HomeSettings&)> make;     // puts it in place
        const char* why;                                    // what save() says; "@" for the home folder
    };

    // Each maker reports whether it succeeded. The first makes the settings path a folder, by
    // creating a file inside it; the last puts a plain file where the SORVENT folder should be.
    const NoFileCase noFileCases[] {
        { "a folder at the path",
          [] (const HomeSettings& s) { return s.file().getChildFile ("inside").create().wasOk(); },
          "it is a folder, not a regular file; it was left alone" },
        { "a FIFO at the path, which opened for reading would wait for a writer for ever",
          [] (const HomeSettings& s) { return s.folder().createDirectory().wasOk() && ::mkfifo (s.file().getFullPathName().toRawUTF8(), 0600) == 0; },
          "it is a FIFO, not a regular file; it was left alone" },
        { "a link to a device",
          [] (const HomeSettings& s) { return s.folder().createDirectory().wasOk() && juce::File ("/dev/null").createSymbolicLink (s.file(), false); },
          "it is a link to a character device, not to a regular file; it was left alone" },
        { "a file where the folder should be",
          [] (const HomeSettings& s) { return s.folder().replaceWithText ("a file, not a folder"); },
          "@/SORVENT is not a folder; it was left alone" },
    };

    void PrintTo (const NoFileCase& c, std::ostream* os)   { *os << c.what; }

    class SettingsPathThatIsNoFile : public ::testing::TestWithParam<NoFileCase> {};
}

TEST_P (SettingsPathThatIsNoFile, IsNeitherReadNorWrittenAndAChoiceIsASaveThatFails)
{
    const auto& c = GetParam();
    HomeSettings s;
    ASSERT_TRUE (c.make (s));
    // A snapshot of everything under the home, compared at the end to show nothing was read,
    // written or removed.
    const auto before = ovra::test::contentsOf (s.home.path());

    auto settings = ovra::stored::open (s.options);
    // Nothing is read from the path, whatever it is, so the settings start empty.
    EXPECT_EQ (settings->getAllProperties().size(), 0);
    EXPECT_EQ (ovra::stored::fileOf (*settings), s.file()) << "the path it would have written, to tell";

    settings->setValue ("skin", 0);
    const auto saved = ovra::stored::save (*settings);
    EXPECT_TRUE (saved.failed());
    EXPECT_EQ (saved.getErrorMessage(), juce::String (c.why).replace ("@", s.home.path().getFullPathName()));
    // The failed save leaves the change pending, so a later save can still write it.
    EXPECT_TRUE (settings->needsToBeSaved()) << "the choice is still pending";

    // Releasing the settings, with the change still pending, must leave the folder exactly as it
    // was too.
    settings.reset();
    EXPECT_EQ (ovra::test::contentsOf (s.home.path()), before) << "nothing read, written or removed there";
}

INSTANTIATE_TEST_SUITE_P (Cases, SettingsPathThatIsNoFile, ::testing::ValuesIn (noFileCases), ovra::test::ByIndex());

TEST (OpenSettings, ALinkToAReadableFileIsReadThroughIt)
{
    HomeSettings s;
    const auto target = s.home / "elsewhere.settings";
    ASSERT_TRUE (target.replaceWithText (juce::String (xmlHead) + "  <VALUE name=\"skin\" val=\"0\"/>\n</PROPERTIES>\n"));
    ASSERT_TRUE (s.folder().createDirectory());
    // The settings path becomes a symbolic link to a real XML file kept elsewhere; true lets it
    // replace anything already there.
    ASSERT_TRUE (target.createSymbolicLink (s.file(), true));

    // The skin comes through the link as 0, which reads as Skin::ovra.
    EXPECT_EQ (ovra::stored::skin (*ovra::stored::open (s.options)), Skin::ovra);
}

//==============================================================================
namespace
{
    /** A file in the framework's binary form, as PropertiesFile writes it in this format: readable to
        the framework, but never written by this program.
    */
    juce::MemoryBlock frameworkBinary (juce::PropertiesFile::StorageFormat format)
    {
        ovra::test::TempFolder folder;
        juce::PropertiesFile::Options options;
        options.storageFormat = format;
        {
            // Scoped so that the file is written when this object is released, in the chosen
            // binary form, before its bytes are loaded.
            juce::PropertiesFile binary (folder / "binary", options);
            binary.setValue ("junk", "from another program");
            binary.setValue ("skin", "0");
        }

        juce::MemoryBlock bytes;
        (folder / "binary").loadFileAsData (bytes);
        return bytes;
    }

    // Copies the text without its terminating zero.
    juce::MemoryBlock textBlock (const char* text)     { return { text, std::strlen (text) }; }

    struct LookalikeCase
    {
        const char* what;
        std::function<juce::MemoryBlock()> bytes;
    };

    // The first two are plain text beginning with the letters their names give; the last two are
    // real files in the framework's binary forms, with keys in them.
    const LookalikeCase lookalikes[] {
        { "text after PROP",        [] { return textBlock ("PROPERTIES of my thesis draft\n"); } },
        { "text after CPRP",        [] { return textBlock ("CPRP: notes on compression\n"); } },
        { "the framework's binary form", [] { return frameworkBinary (juce::PropertiesFile::storeAsBinary); } },
        { "the framework's compressed binary form", [] { return frameworkBinary (juce::PropertiesFile::storeAsCompressedBinary); } },
    };

    void PrintTo (const LookalikeCase& c, std::ostream* os)    { *os << c.what; }

    class BinaryLookalike : public ::testing::TestWithParam<LookalikeCase> {};
}

TEST_P (BinaryLookalike, IsKeptAsideAndTheSettingsStartEmpty)
{
    const auto bytes = GetParam().bytes();
    // Every case must hold more than 4 bytes, so more than its first four letters reach the open.
    ASSERT_GT (bytes.getSize(), 4u);

    HomeSettings s;
    ASSERT_TRUE (s.folder().createDirectory());
    ASSERT_TRUE (s.file().replaceWithData (bytes.getData(), bytes.getSize()));

    auto settings = ovra::stored::open (s.options);
    // Even the real binary files give no keys: open reads only the XML document and sets
    // everything else aside.
    EXPECT_EQ (settings->getAllProperties().size(), 0) << settings->getAllProperties().getDescription();
    EXPECT_EQ (ovra::stored::skin (*settings), Skin::space) << "the default, as for garbage";

    juce::MemoryBlock kept;
    ASSERT_TRUE (s.folder().getChildFile ("OVRA VANDREL.settings.unreadable").loadFileAsData (kept));
    EXPECT_EQ (kept, bytes) << "byte for byte";

    settings->setValue ("size", 1.5);
    EXPECT_TRUE (ovra::stored::save (*settings).wasOk());
    settings.reset();

    EXPECT_EQ (s.names(), "OVRA VANDREL.settings|OVRA VANDREL.settings.unreadable");
    const auto xml = juce::parseXMLIfTagMatches (s.file(), "PROPERTIES");
    ASSERT_NE (xml, nullptr) << s.file().loadFileAsString();
    // The single element is the size just set; neither "junk" nor "skin" from the binary file was
    // carried over.
    EXPECT_EQ (xml->getNumChildElements(), 1) << "no key from the binary reading";
    EXPECT_EQ (ovra::stored::open (s.options)->getValue ("size"), "1.5");
}

INSTANTIATE_TEST_SUITE_P (Cases, BinaryLookalike, ::testing::ValuesIn (lookalikes), ovra::test::ByIndex());

//==============================================================================
namespace
{
    /** Sets the umask for the length of a scope. */
    struct UseUmask
    {
        // umask returns the old mask, which the destructor puts back, so later tests run with the
        // umask they started with.
        explicit UseUmask (mode_t mask) : before (::umask (mask)) {}
        ~UseUmask()     { ::umask (before); }

        mode_t before;
    };

    /** Values of each kind the document treats apart: plain, needing escapes, and text that parses as XML. */
    void setAwkwardValues (juce::PropertySet& settings)
    {
        // One value per kind: plain text, a double with many digits, characters that need escaping
        // with a newline and tab, XML-like text, and an empty string.
        settings.setValue ("skin", "0");
        settings.setValue ("size", 0.76086956262588500977);
        settings.setValue ("keep", "me & \"you\" <later>\n\ttabbed");
        settings.setValue ("xmlish", "<layout columns=\"3\"><column/></layout>");
        settings.setValue ("empty", "");
    }
}

TEST (SaveSettings, WritesTheFrameworksOwnDocumentInOneNewFileWithTheFrameworksMode)
{
    // Worked numbers: 022 gives files 0644 and 077 gives 0600, the framework's 0644 less the mask.
    for (const mode_t mask : { 022, 077 })
    {
        SCOPED_TRACE (mask);
        const UseUmask umask (mask);

        // What the framework wrote itself, with the same values.
        ovra::test::TempFolder elsewhere;
        {
            // Default Options store XML. The file is written when this object goes out of scope,
            // which gives the text to compare with.
            juce::PropertiesFile framework (elsewhere / "framework.settings", juce::PropertiesFile::Options());
            setAwkwardValues (framework);
        }

        HomeSettings s;
        ASSERT_TRUE (s.folder().createDirectory());

        auto settings = ovra::stored::open (s.options);
        setAwkwardValues (*settings);
        EXPECT_TRUE (settings->needsToBeSaved());
        EXPECT_TRUE (ovra::stored::save (*settings).wasOk());
        // A successful save clears the pending flag.
        EXPECT_FALSE (settings->needsToBeSaved());

        // The saved text must be identical to the framework's own, and its permissions the same as
        // the framework gives.
        EXPECT_EQ (s.file().loadFileAsString(), (elsewhere / "framework.settings").loadFileAsString());
        EXPECT_EQ (ovra::test::modeOf (s.file()), ovra::test::modeOf (elsewhere / "framework.settings"));
        EXPECT_EQ (ovra::test::modeOf (s.file()), 0644 & ~mask);
        // The save leaves only the settings file in the folder, with no temporary file from the
        // write.
        EXPECT_EQ (s.names(), "OVRA VANDREL.settings") << "no temporary file left";

        // Read back as written.
        auto again = ovra::stored::open (s.options);
        EXPECT_EQ (again->getValue ("keep"), "me & \"you\" <later>\n\ttabbed");
        EXPECT_EQ (again->getValue ("xmlish"), "<layout columns=\"3\"><column/></layout>");
    }
}

namespace
{
    /** For a folder or file that is not there before the save, which then makes it. */
    constexpr mode_t made = (mode_t) -1;

    // One permissions case: the umask in effect, the modes of the folder and file beforehand (or
    // made), and the modes expected after the save.
    struct RightsCase
    {
        mode_t umask;
        mode_t folderBefore;        // of ~/SORVENT when it is there already
        mode_t fileBefore;          // of the settings file replaced
        mode_t folder, file;        // afterwards
    };

    // Worked example: umask 0222 would make the folder 0777 & ~0222 = 0555, but the save gives the
    // owner rwx back, so 0755. An existing file of 0000 gets only the owner's read, so 0400, while
    // 0200 becomes 0600.
    const RightsCase rightsCases[] {
        // Made: 0777 and 0644 less the umask, as the framework makes them ...
        { 022,  made,  made,  0755, 0644 },
        { 027,  made,  made,  0750, 0640 },
        { 077,  made,  made,  0700, 0600 },
        // ... but always readable and writable by the owner, whatever the umask takes away.
        { 0222, made,  made,  0755, 0644 },
        { 0277, made,  made,  0700, 0600 },
        { 0777, made,  made,  0700, 0600 },
        // There already: a folder is left as it is, a file replaced keeps its rights ...
        { 022,  0750,  made,  0750, 0644 },
        { 022,  0755,  0600,  0755, 0600 },
        { 077,  0755,  0644,  0755, 0644 },
        { 0222, 0700,  0640,  0700, 0640 },
        // ... but always its owner's to read: the next start reads back what was saved.
        { 022,  0755,  0000,  0755, 0400 },
        { 022,  0755,  0200,  0755, 0600 },
        { 022,  0755,  0044,  0755, 0444 },
    };

    void PrintTo (const RightsCase& c, std::ostream* os)
    {
        // Prints a mode in octal and switches the stream back to decimal, so later output is not
        // shown in octal.
        const auto print = [os] (const char* what, mode_t mode)
        {
            *os << what;

            if (mode == made)
                *os << "made";
            else
                *os << std::oct << mode << std::dec;
        };

        print ("umask ", c.umask);
        print (", folder ", c.folderBefore);
        print (", file ", c.fileBefore);
    }

    class SettingsRights : public ::testing::TestWithParam<RightsCase> {};
}

TEST_P (SettingsRights, AreTheOwnersToReadAndWriteAndAReplacedFileKeepsItsOwn)
{
    const auto& c = GetParam();
    HomeSettings s;

    if (c.folderBefore != made)
    {
        ASSERT_TRUE (s.folder().createDirectory());
        ASSERT_EQ (::chmod (s.folder().getFullPathName().toRawUTF8(), c.folderBefore), 0);
    }

    if (c.fileBefore != made)
    {
        ASSERT_TRUE (s.file().replaceWithText (juce::String (xmlHead) + "</PROPERTIES>\n"));
        ASSERT_EQ (::chmod (s.file().getFullPathName().toRawUTF8(), c.fileBefore), 0);
    }

    // Set only after the setup, so only open and save run under this umask.
    const UseUmask umask (c.umask);
    auto settings = ovra::stored::open (s.options);
    settings->setValue ("skin", "0");
    EXPECT_TRUE (ovra::stored::save (*settings).wasOk());

    // On failure, the mode actually found is printed in octal.
    EXPECT_EQ (ovra::test::modeOf (s.folder()), c.folder) << std::oct << ovra::test::modeOf (s.folder());
    EXPECT_EQ (ovra::test::modeOf (s.file()), c.file) << std::oct << ovra::test::modeOf (s.file());
    EXPECT_EQ (ovra::stored::open (s.options)->getValue ("skin"), "0");
}

INSTANTIATE_TEST_SUITE_P (Cases, SettingsRights, ::testing::ValuesIn (rightsCases), ovra::test::ByIndex());

// A home shared by a group through its set-group-ID bit: the folder made takes the bit from it, and
// keeps it when its owner's rights are given back.
TEST (SaveSettings, AFolderMadeInASetGroupIdHomeKeepsTheBit)
{
    for (const mode_t mask : { 022, 0222 })
    {
        HomeSettings s;
        // 02755 puts the set-group-ID bit on the home; on Linux, a folder made inside such a
        // folder inherits the bit.
        ASSERT_EQ (::chmod (s.home.path().getFullPathName().toRawUTF8(), 02755), 0);

        const UseUmask umask (mask);
        auto settings = ovra::stored::open (s.options);
        settings->setValue ("skin", "0");
        EXPECT_TRUE (ovra::stored::save (*settings).wasOk()) << std::oct << "umask " << mask;
        // With umask 0222, the folder is made 0555 with the bit. Giving the owner back write
        // access must keep the bit, so the result is 02755 either way.
        EXPECT_EQ (ovra::test::modeOf (s.folder()), 02755) << std::oct << "umask " << mask << ": " << ovra::test::modeOf (s.folder());
    }
}

// A default ACL on the home folder gives the folder made its permission bits in place of the umask.
TEST (SaveSettings, AFolderMadeUnderADefaultAclIsTakenForTheOneMade)
{
    HomeSettings s;
    ovra::test::Process::Options setfacl;
    // A default ACL of owner rwx, group r-x, other r-x on the home; under POSIX ACLs, a default
    // ACL takes the umask's place for new entries.
    setfacl.command = { "/usr/bin/setfacl", "-d", "-m", "u::rwx,g::r-x,o::r-x", s.home.path().getFullPathName() };

    if (! juce::File (setfacl.command[0]).existsAsFile() || ovra::test::run (setfacl).exitCode != 0)
        GTEST_SKIP() << "needs setfacl and a file system with ACLs";

    const UseUmask umask (077);
    auto settings = ovra::stored::open (s.options);
    settings->setValue ("skin", "0");
    const auto saved = ovra::stored::save (*settings);
    EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
    // Under umask 077, the folder would be 0700 without the ACL; with it, it is 0755.
    EXPECT_EQ (ovra::test::modeOf (s.folder()), 0755) << std::oct << ovra::test::modeOf (s.folder());
}

TEST (SaveSettings, RootSavingAUsersFileLeavesItTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";

    HomeSettings s;
    ASSERT_TRUE (s.folder().createDirectory());
    ASSERT_TRUE (s.file().replaceWithText (juce::String (xmlHead) + "</PROPERTIES>\n"));
    // The file is given to uid and gid 65534 with mode 0600, so root's save must keep the owner,
    // the group and the mode.
    ASSERT_EQ (::chown (s.file().getFullPathName().toRawUTF8(), 65534, 65534), 0);
    ASSERT_EQ (::chmod (s.file().getFullPathName().toRawUTF8(), 0600), 0);

    auto settings = ovra::stored::open (s.options);
    settings->setValue ("skin", "0");
    EXPECT_TRUE (ovra::stored::save (*settings).wasOk());

    struct stat info {};
    ASSERT_EQ (::stat (s.file().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (info.st_gid, 65534u);
    // Masking with 07777 leaves only the permission bits and the special bits, dropping the
    // file-type bits from st_mode.
    EXPECT_EQ (info.st_mode & 07777, 0600u);
    EXPECT_EQ (ovra::stored::open (s.options)->getValue ("skin"), "0");
}

TEST (SaveSettings, AHomeFolderThatDoesNotExistIsNeverMade)
{
    HomeSettings s;
    const auto absent = s.home / "absent";
    // This second UseHome takes over from the one in HomeSettings for the rest of the test, so the
    // Options now resolve under a home that does not exist.
    const ovra::test::UseHome useHome (absent.getChildFile ("home"));

    auto settings = ovra::stored::open (s.options);
    ASSERT_TRUE (ovra::stored::fileOf (*settings).isAChildOf (absent));
    settings->setValue ("skin", "0");

    const auto saved = ovra::stored::save (*settings);
    EXPECT_TRUE (saved.failed());
    EXPECT_EQ (saved.getErrorMessage(), absent.getChildFile ("home").getFullPathName() + " does not exist, and is not made");
    EXPECT_TRUE (settings->needsToBeSaved());
    // A failed save must create nothing: neither absent nor home, not even partly.
    EXPECT_FALSE (absent.exists()) << "neither the home folder nor any folder on its way";
}

TEST (SaveSettings, OnAFullDiskSaysWhyLeavesTheFileAsItWasAndKeepsTheChangePending)
{
    // A 128k tmpfs, so the save can be made to run out of space.
    ovra::test::SmallDisk disk ("128k");

    if (! disk.isMounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";

    // The application's description of the file, in a home folder on the small disk.
    HomeSettings s;
    const ovra::test::UseHome useHome (disk / "home");
    ASSERT_TRUE (s.file().isAChildOf (disk / "home"));
    ASSERT_TRUE (s.file().getParentDirectory().createDirectory());
    const auto before = juce::String (xmlHead) + "  <VALUE name=\"skin\" val=\"1\"/>\n</PROPERTIES>\n";
    // Written with "\n" line endings, not the default "\r\n", so the later comparison with
    // `before` is exact.
    ASSERT_TRUE (s.file().replaceWithText (before, false, false, "\n"));

    auto settings = ovra::stored::open (s.options);
    settings->setValue ("skin", "0");
    // About 13000 bytes of value, far more than the filled disk has room for.
    settings->setValue ("notes", juce::String::repeatedString ("a long value ", 1000));
    // The disk is filled only after open, so only the save meets the lack of space.
    ASSERT_TRUE (disk.fill());

    const auto saved = ovra::stored::save (*settings);
    EXPECT_TRUE (saved.failed());
    // The save's message is the system's own text for a full disk.
    EXPECT_EQ (saved.getErrorMessage(), "No space left on device");
    EXPECT_TRUE (settings->needsToBeSaved());
    EXPECT_EQ (s.file().loadFileAsString(), before);

    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (s.file().getParentDirectory(), false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    EXPECT_EQ (names.joinIntoString ("|"), "OVRA VANDREL.settings") << "no temporary file left";

    // Once there is room again, the same pending change saves at the next attempt.
    disk.makeRoom();
    EXPECT_TRUE (ovra::stored::save (*settings).wasOk());
    EXPECT_EQ (ovra::stored::open (s.options)->getValue ("skin"), "0");
}

//==============================================================================
namespace
{
    // Set inside the signal handler, so it is a volatile sig_atomic_t, the type a handler may
    // write.
    volatile sig_atomic_t fileGrewTooLarge = 0;

    /** A session's SIGTERM, sent at the moment the save writes past its limit. */
    void endingSignalNow (int)
    {
        // Sends SIGTERM to the process itself; with the default action restored in the child, this
        // ends it in the middle of the save.
        fileGrewTooLarge = 1;
        ::kill (::getpid(), SIGTERM);
    }
}

TEST (SaveSettings, AnEndingSignalDuringTheWriteLeavesNoTemporaryFileAndTheOldFile)
{
    // After a first ending signal has asked the window to quit, SIGTERM has its default again: a
    // second one ends the process in the middle of the closing save. The write is stopped at a known
    // point by a file size limit, whose signal sends that SIGTERM.
    HomeSettings s;
    ASSERT_TRUE (s.folder().createDirectory());
    const auto before = juce::String (xmlHead) + "  <VALUE name=\"skin\" val=\"1\"/>\n</PROPERTIES>\n";
    ASSERT_TRUE (s.file().replaceWithText (before, false, false, "\n"));

    // The save runs in a forked child, so the signal ends only the child and the test process can
    // inspect what was left.
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        auto settings = ovra::stored::open (s.options);
        settings->setValue ("skin", "0");
        settings->setValue ("notes", juce::String::repeatedString ("a long value ", 1000));

        ::signal (SIGTERM, SIG_DFL);
        ::signal (SIGXFSZ, endingSignalNow);
        // A 64-byte file size limit: any write past it raises SIGXFSZ, which stops the save at a
        // known point.
        const rlimit limit { 64, 64 };
        ::setrlimit (RLIMIT_FSIZE, &limit);

        [[maybe_unused]] const auto saved = ovra::stored::save (*settings);
        // _exit skips atexit handlers and stdio flushing in the forked child. Exit code 3 means
        // the handler ran but the process survived; 2 means the signal never came.
        _exit (fileGrewTooLarge != 0 ? 3 : 2);    // still alive: the signal never came, or did not end it
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    // The child must have died by signal. If it exited instead, its code tells which of the two
    // cases above happened.
    ASSERT_TRUE (WIFSIGNALED (status)) << "exited with " << WEXITSTATUS (status);
    EXPECT_EQ (WTERMSIG (status), SIGTERM);

    EXPECT_EQ (s.names(), "OVRA VANDREL.settings") << "no temporary file left";
    // The old file is untouched, and the temporary file from the write is gone, although the
    // process ended mid-write.
    EXPECT_EQ (s.file().loadFileAsString(), before);
}

//==============================================================================
TEST (OpenSettings, AnUnreadableFileOnAFullDiskIsKeptWholeAndSurvivesTheNextSave)
{
    using ovra::test::bytesOf;
    using ovra::test::unreadableSettings;

    ovra::test::SmallDisk disk ("128k");

    if (! disk.isMounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";

    const auto home = disk / "home";
    const ovra::test::UseHome useHome (home);
    // The settings file's path under this home, as the application resolves it.
    const auto settings = ovra::test::settingsFile (home);
    const auto kept = settings.getSiblingFile ("OVRA VANDREL.settings.unreadable");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    // Writes the first 20000 bytes of the unreadable sample as the settings file.
    ASSERT_TRUE (settings.replaceWithData (unreadableSettings().getData(), 20000));

    // The settings as a start opens them, and a choice that it then saves.
    auto start = []
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "OVRA VANDREL";
        options.folderName      = "SORVENT";
        options.filenameSuffix  = ".settings";
        // Opens with the application's Options and sets a choice; the object is released at the
        // end of this statement, where the pending choice is saved.
        ovra::stored::open (options)->setValue ("skin", 0);
    };

    // Started on a full disk: the bytes are kept all the same, and the settings cannot be saved.
    ASSERT_TRUE (disk.fill());
    start();
    // On a full disk, the copy still holds every byte, and the original is left as it was, since
    // the save cannot happen.
    EXPECT_EQ (bytesOf (kept), unreadableSettings());
    EXPECT_EQ (bytesOf (settings), unreadableSettings());

    // With room again the next start saves over the original: its bytes are still there beside it.
    disk.makeRoom();
    start();
    // With room again, the original is replaced by an XML document, and the copy made earlier
    // still holds the original bytes.
    EXPECT_TRUE (settings.loadFileAsString().contains ("<PROPERTIES>")) << settings.loadFileAsString();
    EXPECT_EQ (bytesOf (kept), unreadableSettings());
}
