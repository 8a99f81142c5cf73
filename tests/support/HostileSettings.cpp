/*
 * Builds the table of hostile states for the settings path and the checks that compare the path
 * before and after a run. Each case's prepare closure writes bytes, or makes a folder, a FIFO or a
 * file where a folder should be, under an empty home folder. A test is expected to take
 * sorventContents and settingsBytes after prepare and before the run, then pass them to
 * expectSettingsAfter. That check compares either the whole ~/SORVENT tree, or the parsed values
 * and the settings folder's listing.
 */
#include "tests/support/HostileSettings.h"

#include "tests/support/App.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace ovra::test
{

namespace
{
    // Returns void because the ASSERT macros only return from the enclosing void function. On
    // failure they stop this helper, not the whole test.
    void writeBytes (const juce::File& home, const std::string& bytes)
    {
        const auto file = settingsFile (home);
        // Home starts empty, so the settings folder has to exist before the file can be written.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    // Shared by settingsWith and by the truncated case, which stops partway through a VALUE tag.
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    /** A settings file as the application writes it, with "keep" and these further lines. */
    std::string settingsWith (const std::string& lines)
    {
        // The "keep" entry comes first in every such file, so the expected values can show that it
        // survived the run.
        return xmlHead + "  <VALUE name=\"keep\" val=\"me\"/>\n" + lines + "</PROPERTIES>\n";
    }

    std::function<void (const juce::File&)> bytes (std::string content)
    {
        // The content is captured by value, so the closure stays valid in the static table, and
        // each call rewrites the same bytes.
        return [content] (const juce::File& home) { writeBytes (home, content); };
    }

    std::function<void (const juce::File&)> value (const char* key, const char* text)
    {
        // The key and text are inserted as they are, with no XML escaping, so they must not hold
        // quotes, ampersands or angle brackets. For example, value ("skin", "-1") gives keep=me
        // followed by skin=-1.
        return bytes (settingsWith ("  <VALUE name=\"" + std::string (key) + "\" val=\"" + text + "\"/>\n"));
    }

    std::function<void (const juce::File&)> values (const char* skin, const char* size)
    {
        // Skin is written before size; settingsValues sorts the entries, so their order in the
        // file does not matter for the checks.
        return bytes (settingsWith ("  <VALUE name=\"skin\" val=\"" + std::string (skin) + "\"/>\n"
                                    "  <VALUE name=\"size\" val=\"" + size + "\"/>\n"));
    }

    const char binaryBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\xff\xfe<VALUE/>\0";
    // sizeof counts the literal's closing NUL, so subtracting 1 drops only that one. The explicit
    // length keeps the NUL bytes embedded in it, which building from a plain char pointer would
    // cut at the first.
    const std::string binary (binaryBytes, sizeof (binaryBytes) - 1);
}

const std::vector<HostileSettings>& hostileSettings()
{
    // The fields in order are what, prepare, keptAside, windowWidth, afterStart and
    // windowComplaint, which defaults to nullptr when left out. The widths follow the size, 920 at
    // the default: 1.5 gives 1380 and the 0.5 clamp gives 460.
    static const std::vector<HostileSettings> table {
        // Files that cannot be read as settings at all: kept aside, then replaced.
        { "garbage bytes",            bytes ("\x01\x02 not settings <<<&&&>>> \xc3\x28 \xff"),
                                      true,  920, "skin=1" },
        { "truncated XML",            bytes (xmlHead + "  <VALUE name=\"keep\" val=\"me\"/>\n  <VALUE name=\"skin\" val=\"0\"/>\n  <VALUE na"),
                                      true,  920, "skin=1" },
        { "a binary file",            bytes (binary),
                                      true,  920, "skin=1" },
        { "text that starts as the framework's binary form does", bytes ("PROPERTIES of my thesis draft\n"),
                                      true,  920, "skin=1" },
        { "text that starts as its compressed binary form does", bytes ("CPRP: notes on compression\n"),
                                      true,  920, "skin=1" },
        { "XML of another kind",      bytes ("<?xml version=\"1.0\"?>\n<OTHER><VALUE name=\"skin\" val=\"0\"/></OTHER>\n"),
                                      true,  920, "skin=1" },
        { "an empty file",            bytes (""),
                                      false, 920, "skin=1" },

        // Paths where no settings file can be written, even by root: left exactly as they were, and
        // the skin that the window stores is a save that fails.
        { "a folder at the settings file's path", [] (const juce::File& home)
                                      {
                                          // File::create makes the missing parent folders, so the
                                          // settings path becomes a folder. The text gives
                                          // contentsOf some bytes to compare afterwards.
                                          ASSERT_TRUE (settingsFile (home).getChildFile ("inside.txt").create());
                                          ASSERT_TRUE (settingsFile (home).getChildFile ("inside.txt").replaceWithText ("mine"));
                                      },
                                      false, 920, nullptr,
                                      "ovra-vandrel: cannot save the settings to HOME/SORVENT/OVRA VANDREL.settings: "
                                      "it is a folder, not a regular file; it was left alone\n" },
        { "a FIFO at the settings file's path", [] (const juce::File& home)
                                      {
                                          ASSERT_TRUE (settingsFile (home).getParentDirectory().createDirectory());
                                          // The folder has to exist before mkfifo, which does not
                                          // make parents.
                                          ASSERT_EQ (::mkfifo (settingsFile (home).getFullPathName().toRawUTF8(), 0600), 0);
                                      },
                                      false, 920, nullptr,
                                      "ovra-vandrel: cannot save the settings to HOME/SORVENT/OVRA VANDREL.settings: "
                                      "it is a FIFO, not a regular file; it was left alone\n" },
        { "~/SORVENT is a file, so the settings file cannot be made", [] (const juce::File& home)
                                      {
                                          // With SORVENT a regular file, the settings folder under
                                          // it cannot be made.
                                          ASSERT_TRUE (home.getChildFile ("SORVENT").replaceWithText ("not a folder"));
                                      },
                                      false, 920, nullptr,
                                      "ovra-vandrel: cannot save the settings to HOME/SORVENT/OVRA VANDREL.settings: "
                                      "HOME/SORVENT is not a folder; it was left alone\n" },

        // Odd skins: a whole number of any size is SPACE unless it is 0; text counts as the framework
        // reads an integer from it, 0, so OVRA.
        { "a huge skin",              value ("skin", "4294967296"),
                                      false, 920, "keep=me|skin=1" },
        { "a skin beyond 64 bits",    value ("skin", "-99999999999999999999999"),
                                      false, 920, "keep=me|skin=1" },
        { "a negative skin",          value ("skin", "-1"),
                                      false, 920, "keep=me|skin=1" },
        { "a skin of NaN",            value ("skin", "nan"),
                                      false, 920, "keep=me|skin=0" },
        { "a skin of text",           value ("skin", "dark"),
                                      false, 920, "keep=me|skin=0" },
        { "an empty skin",            value ("skin", ""),
                                      false, 920, "keep=me|skin=0" },

        // Sizes: an unusable one opens at 1, an ordinary number, however large, is clamped; what is
        // stored stays until the user resizes the window.
        { "a huge size",              value ("size", "1e999"),
                                      false, 920, "keep=me|size=1e999|skin=1" },
        { "a huge negative size",     value ("size", "-1e999"),
                                      false, 920, "keep=me|size=-1e999|skin=1" },
        { "a size of NaN",            value ("size", "nan"),
                                      false, 920, "keep=me|size=nan|skin=1" },
        { "an infinite size",         value ("size", "inf"),
                                      false, 920, "keep=me|size=inf|skin=1" },
        { "a size of -inf",           value ("size", "-inf"),
                                      false, 920, "keep=me|size=-inf|skin=1" },
        { "a size of text",           value ("size", "abc"),
                                      false, 920, "keep=me|size=abc|skin=1" },
        { "a large finite size is clamped to 2, fitted to the screen", value ("size", "1e300"),
                                      false, 1424, "keep=me|size=1e300|skin=1" },
        { "a negative size is clamped to 0.5", value ("size", "-5"),
                                      false, 460, "keep=me|size=-5|skin=1" },
        { "both unusable",            values ("NaN", "NaN"),
                                      false, 920, "keep=me|size=NaN|skin=0" },
        { "both usable: OVRA at 1.5", values ("0", "1.5"),
                                      false, 1380, "keep=me|size=1.5|skin=0" },
    };

    // A function-local static, built once on the first call, so every test shares the same
    // closures.
    return table;
}

juce::String settingsValues (const juce::File& home)
{
    // Null for a missing file, unparsable text or a root tag other than PROPERTIES, so "XML of
    // another kind" also reads as "(not XML)".
    const auto xml = juce::parseXMLIfTagMatches (settingsFile (home), "PROPERTIES");

    if (xml == nullptr)
        return "(not XML)";

    juce::StringArray entries;

    // Every child element counts, whatever its tag; a missing attribute reads as an empty string,
    // giving for example "skin=".
    for (const auto* entry : xml->getChildIterator())
        entries.add (entry->getStringAttribute ("name") + "=" + entry->getStringAttribute ("val"));

    // Case-sensitive sort: entries keep=me and skin=1 join as "keep=me|skin=1" in whatever order
    // the file held them.
    entries.sort (false);
    return entries.joinIntoString ("|");
}

juce::String contentsOf (const juce::File& path)
{
    // Checked first, so a link is described by its target and is not followed into a folder or
    // file.
    if (path.isSymbolicLink())
        return "link to " + path.getLinkedTarget().getFullPathName();

    if (path.isDirectory())
    {
        juce::StringArray children;

        // Non-recursive listing; the recursion goes through contentsOf, so each child reads as
        // "name {its contents}".
        for (const auto& entry : juce::RangedDirectoryIterator (path, false, "*", juce::File::findFilesAndDirectories))
            children.add (entry.getFile().getFileName() + " {" + contentsOf (entry.getFile()) + "}");

        // Sorted so the file system's listing order cannot make two identical trees compare
        // unequal.
        children.sort (false);
        return "folder " + children.joinIntoString (", ");
    }

    // Only a regular file is read: a FIFO would wait for a writer for ever.
    struct stat info {};

    // lstat so that a dangling link or a missing path reads as "nothing" instead of failing later.
    if (::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return "nothing";

    if (! S_ISREG (info.st_mode))
        return "kind " + juce::String::toHexString ((int) (info.st_mode & S_IFMT));

    juce::MemoryBlock content;
    path.loadFileAsData (content);
    // Base64 so that any bytes, including NUL, compare as text.
    return "file " + content.toBase64Encoding();
}

juce::String sorventContents (const juce::File& home)
{
    return contentsOf (home.getChildFile ("SORVENT"));
}

juce::MemoryBlock settingsBytes (const juce::File& home)
{
    juce::MemoryBlock content;
    struct stat info {};

    // stat follows links, and only a regular file is loaded, so a folder or a FIFO gives an empty
    // block and never blocks.
    if (::stat (settingsFile (home).getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
        settingsFile (home).loadFileAsData (content);

    return content;
}

void expectSettingsAfter (const juce::File& home, const HostileSettings& hostile, const char* after,
                          const juce::String& contentsBefore, const juce::MemoryBlock& bytesBefore)
{
    // nullptr means the path could not be written, so the whole ~/SORVENT tree must match the
    // snapshot taken before the run.
    if (after == nullptr)
    {
        EXPECT_EQ (sorventContents (home), contentsBefore) << "left as it was";
        return;
    }

    EXPECT_EQ (settingsValues (home), juce::String (after));

    const auto copy = settingsFile (home).getSiblingFile ("OVRA VANDREL.settings.unreadable");
    juce::StringArray names;

    // Lists the entries directly in the settings folder; a stray temporary or extra copy there
    // changes the joined names and fails the check.
    for (const auto& entry : juce::RangedDirectoryIterator (settingsFile (home).getParentDirectory(), false))
        names.add (entry.getFile().getFileName());

    names.sort (false);

    // A kept-aside case must leave exactly the new file and the copy, and the copy must hold the
    // bytes from before the run, byte for byte.
    if (hostile.keptAside)
    {
        EXPECT_EQ (names.joinIntoString ("|"), "OVRA VANDREL.settings|OVRA VANDREL.settings.unreadable");
        juce::MemoryBlock kept;
        EXPECT_TRUE (copy.loadFileAsData (kept));
        EXPECT_EQ (kept, bytesBefore) << "the unreadable file's bytes, as they were";
    }
    else
    {
        EXPECT_EQ (names.joinIntoString ("|"), "OVRA VANDREL.settings");
    }
}

// Lets the test framework show a case by its description instead of a dump of its fields.
void PrintTo (const HostileSettings& c, std::ostream* os)
{
    *os << c.what;
}

} // namespace ovra::test
