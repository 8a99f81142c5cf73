#include "catalogue/Catalogue.h"
#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/Installation.h"
#include "tests/support/OutputPipe.h"
#include "tests/support/TempFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using ovra::test::Installation;

namespace
{
    /** "@" in a case stands for the temporary home folder, which the table cannot know. */
    juce::String expand (const char* text, const juce::File& home)
    {
        return juce::String (text).replace ("@", home.getFullPathName());
    }

    juce::StringArray expandAll (const std::vector<const char*>& texts, const juce::File& home)
    {
        juce::StringArray result;

        for (auto* text : texts)
            result.add (expand (text, home));

        return result;
    }

    /** Texts as a program prints them, one a line. */
    juce::String printed (const juce::StringArray& lines)
    {
        juce::String text;

        for (const auto& line : lines)
            text << line << "\n";

        return text;
    }

    /** Every file and folder under `folder` with what it holds, images by their size: what a run must
        neither lose nor leave behind. The settings and the fonts' cache are left out.
    */
    std::map<juce::String, juce::String> contentsOf (const juce::File& folder)
    {
        std::map<juce::String, juce::String> contents;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();
            const auto name = file.getRelativePathFrom (folder);

            if (name.startsWith ("SORVENT") || name.startsWith (".cache"))
                continue;

            if (file.isDirectory())
            {
                contents[name] = "(folder)";
            }
            else
            {
                const auto image = juce::ImageFileFormat::loadFrom (file);
                contents[name] = image.isValid() ? "(image " + juce::String (image.getWidth()) + "x"
                                                       + juce::String (image.getHeight()) + ")"
                                                 : file.loadFileAsString();
            }
        }

        return contents;
    }

    juce::String imageOfHeight (int height)
    {
        return "(image 1840x" + juce::String (height) + ")";
    }

    //==============================================================================
    /** A settings file as a normal start leaves it, with "size" 1.5 and, when given, this "skin". */
    void storeSettings (const juce::File& home, const char* skin)
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                           "  <VALUE name=\"size\" val=\"1.5\"/>\n");

        if (skin != nullptr)
            text << "  <VALUE name=\"skin\" val=\"" << skin << "\"/>\n";

        const auto file = ovra::test::settingsFile (home);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text + "</PROPERTIES>\n"));
    }

    //==============================================================================
    // Points of the empty sky between the header and the panel, in the logical units of the 920-wide
    // layout, clear of the grid lines that the SPACE skin draws every 40 units.
    const juce::Point<int> skyPoints[] { { 100, 110 }, { 450, 90 }, { 700, 170 }, { 850, 60 } };

    juce::Colour at (const juce::Image& image, juce::Point<int> logical)
    {
        return image.getPixelAt (logical.x * 2, logical.y * 2);
    }

    void expectOvraSkin (const juce::Image& image)
    {
        for (const auto point : skyPoints)
            EXPECT_EQ (at (image, point).getARGB(), 0xff1a1917u) << point.toString();
    }

    void expectSpaceSkin (const juce::Image& image)
    {
        for (const auto point : skyPoints)
        {
            const auto colour = at (image, point);
            EXPECT_NE (colour.getARGB(), 0xff1a1917u) << point.toString();
            EXPECT_GT (colour.getBlue(), colour.getRed()) << point.toString();
            EXPECT_LT (colour.getBrightness(), 0.25f) << point.toString();
        }

        // The grid: a faint line at x 400, lighter than the sky beside it.
        EXPECT_GT (at (image, { 400, 130 }).getGreen(), at (image, { 410, 130 }).getGreen());
    }
}

//==============================================================================
namespace
{
    struct PathCase
    {
        const char* what;
        const char* argument;       // resolved against the working folder, home/work
        const char* first;          // where the two files are expected, under the home folder
        const char* second;
        bool replacing;             // both files exist beforehand, with other content
    };

    const PathCase pathCases[] {
        { "relative",                   "shots/vandrel.png",    "work/shots/vandrel.png",   "work/shots/vandrel-ovra.png",  false },
        { "relative, above the working folder", "../shots/vandrel.png", "shots/vandrel.png", "shots/vandrel-ovra.png",      false },
        { "absolute",                   "@/shots/vandrel.png",  "shots/vandrel.png",        "shots/vandrel-ovra.png",       true },
        { "from the home folder",       "~/shots/vandrel.png",  "shots/vandrel.png",        "shots/vandrel-ovra.png",       false },
        { "without an extension",       "shots/vandrel",        "work/shots/vandrel",       "work/shots/vandrel-ovra.png",  true },
        { "several dots",               "shots/v.1.2.png",      "work/shots/v.1.2.png",     "work/shots/v.1.2-ovra.png",    false },
        { "another extension",          "shots/vandrel.jpg",    "work/shots/vandrel.jpg",   "work/shots/vandrel-ovra.png",  false },
        { "a blank in the name",        "shots/my vandrel.png", "work/shots/my vandrel.png", "work/shots/my vandrel-ovra.png", true },
        { "a name that begins with a tilde", "~draft.png",      "work/~draft.png",          "work/~draft-ovra.png",         false },
        { "a tilde and a name that is no user's", "~nosuchuser/v.png", "work/~nosuchuser/v.png", "work/~nosuchuser/v-ovra.png", false },
    };

    void PrintTo (const PathCase& c, std::ostream* os)     { *os << c.what; }

    class SnapshotPaths : public ::testing::TestWithParam<PathCase> {};
}

TEST_P (SnapshotPaths, WritesBothImagesAndPrintsTheirFullPaths)
{
    const auto& c = GetParam();
    Installation installation;
    const auto& home = installation.home();

    for (auto* folder : { "work/shots", "shots", "work/~nosuchuser" })
        ASSERT_TRUE (home.getChildFile (folder).createDirectory());

    const auto first = home.getChildFile (c.first);
    const auto second = home.getChildFile (c.second);

    if (c.replacing)
    {
        for (const auto& file : { first, second })
            ASSERT_TRUE (file.replaceWithText ("an older file, longer than nothing"));
    }

    auto options = ovra::test::launch (home, { "--snapshot", expand (c.argument, home) });
    options.workingDirectory = home.getChildFile ("work");

    const auto outcome = ovra::test::run (options);

    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");
    EXPECT_EQ (outcome.output, printed ({ first.getFullPathName(), second.getFullPathName() }));

    // Two whole images and no other file: no leftover of an older file, no temporary file. (The
    // working folder holds the other cases' folders too.)
    auto contents = contentsOf (first.getParentDirectory());
    for (auto entry = contents.begin(); entry != contents.end();)
        entry = entry->second == "(folder)" ? contents.erase (entry) : std::next (entry);

    const std::map<juce::String, juce::String> expected { { first.getFileName(), imageOfHeight (736) },
                                                          { second.getFileName(), imageOfHeight (736) } };
    EXPECT_EQ (contents, expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotPaths, ::testing::ValuesIn (pathCases), ovra::test::ByIndex());

//==============================================================================
namespace
{
    struct SkinCase
    {
        const char* what;
        bool settingsFile;          // false: there is no settings file yet
        const char* storedSkin;     // "skin" in the settings file beforehand; nullptr: no such key
        int installed;              // how many products, from the catalogue's start
    };

    const SkinCase skinCases[] {
        { "no settings file, nothing installed",    false, nullptr, 0 },
        { "no skin stored, one product",            true,  nullptr, 1 },
        { "OVRA stored, three products",            true,  "0",     3 },
        { "SPACE stored, every product",            true,  "1",     31 },
        { "another integer stored",                 true,  "2",     2 },
        { "not a number stored",                    true,  "dark",  0 },
        { "a huge number stored",                   true,  "4294967296", 1 },
    };

    void PrintTo (const SkinCase& c, std::ostream* os)     { *os << c.what; }

    class SnapshotSkins : public ::testing::TestWithParam<SkinCase> {};
}

// The export stores nothing: whatever skin is stored, the settings are neither read nor written, and
// no settings folder is made where there was none.
TEST_P (SnapshotSkins, FirstImageSpaceSecondOvraSizedToTheListAndTheSettingsUntouched)
{
    const auto& c = GetParam();
    Installation installation;
    const auto& home = installation.home();

    for (int i = 0; i < c.installed; ++i)
        installation.install (ovra::products()[(size_t) i].name, "VST3");

    if (c.settingsFile)
        storeSettings (home, c.storedSkin);

    const auto settingsBefore = ovra::test::settingsFile (home).loadFileAsString();
    const auto modifiedBefore = ovra::test::settingsFile (home).getLastModificationTime();

    const auto outcome = ovra::test::run (ovra::test::launch (home, { "--snapshot", "vandrel.png" }));

    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");

    const auto height = 2 * (334 + 34 * juce::jmax (1, c.installed));
    const auto spaceImage = juce::ImageFileFormat::loadFrom (home.getChildFile ("vandrel.png"));
    const auto ovraImage = juce::ImageFileFormat::loadFrom (home.getChildFile ("vandrel-ovra.png"));

    for (const auto* image : { &spaceImage, &ovraImage })
    {
        EXPECT_EQ (image->getWidth(), 1840);
        EXPECT_EQ (image->getHeight(), height);
    }

    {
        SCOPED_TRACE ("first image");
        expectSpaceSkin (spaceImage);
    }
    {
        SCOPED_TRACE ("second image");
        expectOvraSkin (ovraImage);
    }

    EXPECT_EQ (home.getChildFile ("SORVENT").exists(), c.settingsFile);
    EXPECT_EQ (ovra::test::settingsFile (home).loadFileAsString(), settingsBefore);
    EXPECT_EQ (ovra::test::settingsFile (home).getLastModificationTime(), modifiedBefore) << "not even written back as it was";
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotSkins, ::testing::ValuesIn (skinCases), ovra::test::ByIndex());

//==============================================================================
namespace
{
    struct FailureCase
    {
        const char* what;
        std::vector<const char*> arguments;
        std::vector<const char*> written;       // printed on standard output, in this order
        std::vector<const char*> complaints;    // one line of standard error contains each, in order
        bool limitFileSize = false;             // the disk takes a few KiB of any file, no more
    };

    // Run in the home folder, which holds a regular file "plain", a folder "folder" and a folder
    // "v-ovra.png" with a file in each, and two small files "old.png" and "old-ovra.png".
    const FailureCase failureCases[] {
        { "a missing folder",               { "--snapshot", "missing/v.png" },
                                            {}, { "@/missing/v.png", "@/missing/v-ovra.png" } },
        { "below a regular file",           { "--snapshot", "plain/v.png" },
                                            {}, { "@/plain/v.png", "@/plain/v-ovra.png" } },
        { "below /proc",                    { "--snapshot", "/proc/ovra-vandrel-test.png" },
                                            {}, { "/proc/ovra-vandrel-test.png", "/proc/ovra-vandrel-test-ovra.png" } },
        { "a disk that takes only part",    { "--snapshot", "old.png" },
                                            {}, { "@/old.png", "@/old-ovra.png" }, true },
        { "the second path is a folder",    { "--snapshot", "v.png" },
                                            { "@/v.png" }, { "@/v-ovra.png" } },
        { "an existing folder",             { "--snapshot", "folder" },             {}, { "@/folder" } },
        { "a folder by its trailing slash", { "--snapshot", "absent/" },            {}, { "@/absent/ ends in \"/\", so it names a folder" } },
        { "a trailing slash after a file",  { "--snapshot", "plain/" },             {}, { "@/plain/ ends in \"/\", so it names a folder" } },
        { "no path",                        { "--snapshot" },                       {}, { "needs a path" } },
        { "an empty path",                  { "--snapshot", "" },                   {}, { "needs a path" } },
    };

    void PrintTo (const FailureCase& c, std::ostream* os)  { *os << c.what; }

    class SnapshotFailures : public ::testing::TestWithParam<FailureCase> {};
}

TEST_P (SnapshotFailures, LoseNothingLeaveNothingAndSaySo)
{
    const auto& c = GetParam();
    Installation installation;
    const auto& home = installation.home();

    ASSERT_TRUE (home.getChildFile ("plain").replaceWithText ("plain"));
    ASSERT_TRUE (home.getChildFile ("folder/keep.txt").create());
    ASSERT_TRUE (home.getChildFile ("v-ovra.png/keep.txt").create());
    ASSERT_TRUE (home.getChildFile ("old.png").replaceWithText ("old"));
    ASSERT_TRUE (home.getChildFile ("old-ovra.png").replaceWithText ("old"));
    storeSettings (home, "0");

    const auto settingsBefore = ovra::test::settingsFile (home).loadFileAsString();
    auto expectedContents = contentsOf (home);

    auto options = ovra::test::launch (home, juce::StringArray (c.arguments.data(), (int) c.arguments.size()));

    if (c.limitFileSize)
    {
        // The shell counts in blocks of 512 or 1024 bytes: room for the settings, not for an image.
        // The signal that the limit raises is ignored, so the write fails instead of the process.
        juce::StringArray wrapped { "/bin/sh", "-c", "ulimit -f 8; trap '' XFSZ; exec \"$0\" \"$@\"" };
        wrapped.addArray (options.command);
        options.command = wrapped;
    }

    const auto outcome = ovra::test::run (options);

    EXPECT_NE (outcome.exitCode, 0);
    EXPECT_NE (outcome.exitCode, -1) << "the process should end on its own";

    const auto written = expandAll (c.written, home);
    EXPECT_EQ (outcome.output, printed (written));

    const auto complaints = expandAll (c.complaints, home);
    juce::StringArray errorLines;
    errorLines.addTokens (outcome.errors, "\n", "");
    ASSERT_EQ (errorLines.size(), complaints.size() + 1) << outcome.errors;
    EXPECT_EQ (errorLines[complaints.size()], "") << "every line ends with a line feed";

    for (int i = 0; i < complaints.size(); ++i)
    {
        EXPECT_TRUE (errorLines[i].startsWith ("ovra-vandrel: ")) << errorLines[i];
        EXPECT_TRUE (errorLines[i].contains (complaints[i])) << errorLines[i];
    }

    for (const auto& path : written)
        expectedContents[juce::File (path).getRelativePathFrom (home)] = imageOfHeight (736);

    EXPECT_EQ (contentsOf (home), expectedContents);

    EXPECT_EQ (ovra::test::settingsFile (home).loadFileAsString(), settingsBefore);
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotFailures, ::testing::ValuesIn (failureCases), ovra::test::ByIndex());

//==============================================================================
namespace
{
    struct LongNameCase
    {
        const char* what;
        size_t bytes;           // the first file's name, ".png" included
        bool secondFits;        // its "-ovra.png" sibling is within the file system's 255 bytes
    };

    const LongNameCase longNameCases[] {
        { "244 bytes",                              244, true },
        { "the longest the -ovra name allows",      250, true },
        { "255 bytes, the longest there is",        255, false },
    };

    void PrintTo (const LongNameCase& c, std::ostream* os)     { *os << c.what; }

    class SnapshotLongNames : public ::testing::TestWithParam<LongNameCase> {};
}

TEST_P (SnapshotLongNames, AnyNameTheFileSystemTakesIsWritten)
{
    const auto& c = GetParam();
    Installation installation;
    const auto& home = installation.home();

    const auto name = juce::String (std::string (c.bytes - 4, 'v')) + ".png";
    const auto first = home.getChildFile (name);
    const auto second = home.getChildFile (juce::String (std::string (c.bytes - 4, 'v')) + "-ovra.png");
    auto expectedContents = contentsOf (home);

    const auto outcome = ovra::test::run (ovra::test::launch (home, { "--snapshot", name }));

    expectedContents[first.getFileName()] = imageOfHeight (736);

    if (c.secondFits)
    {
        EXPECT_EQ (outcome.exitCode, 0) << outcome.errors;
        EXPECT_EQ (outcome.errors, "");
        EXPECT_EQ (outcome.output, printed ({ first.getFullPathName(), second.getFullPathName() }));
        expectedContents[second.getFileName()] = imageOfHeight (736);
    }
    else
    {
        EXPECT_EQ (outcome.exitCode, 1);
        EXPECT_EQ (outcome.errors, "ovra-vandrel: cannot write " + second.getFullPathName() + ": File name too long\n");
        EXPECT_EQ (outcome.output, printed ({ first.getFullPathName() }));
    }

    // Nothing else: no temporary file either.
    EXPECT_EQ (contentsOf (home), expectedContents);
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotLongNames, ::testing::ValuesIn (longNameCases), ovra::test::ByIndex());

//==============================================================================
namespace
{
    struct ModeCase
    {
        const char* umask;
        mode_t before;          // of the files that the images replace; 0: there are none
        mode_t mode;            // of both images
        bool throughLinks = false;  // the paths are links to the files of that mode, which stay as they were
    };

    const ModeCase modeCases[] {
        // New files, as the framework creates them: read and write for the owner, read for the others,
        // less the umask.
        { "022", 0, 0644 },
        { "027", 0, 0640 },
        { "077", 0, 0600 },
        { "002", 0, 0644 },
        { "000", 0, 0644 },

        // A file replaced keeps its rights, whatever the umask: a private image stays private.
        { "022", 0600, 0600 },
        { "000", 0640, 0640 },
        { "077", 0644, 0644 },
        { "022", 0755, 0755 },
        { "022", 0444, 0444 },
        { "022", 0600, 0600, true },
    };

    void PrintTo (const ModeCase& c, std::ostream* os)
    {
        *os << "umask " << c.umask << ", " << (c.before == 0 ? "new files" : "over files of mode ") << std::oct;

        if (c.before != 0)
            *os << c.before << (c.throughLinks ? " through links" : "");
    }

    class SnapshotModes : public ::testing::TestWithParam<ModeCase> {};

    mode_t modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : (mode_t) 07777;
    }
}

TEST_P (SnapshotModes, ANewFileHasTheModeOfTheUmaskAndAReplacedOneKeepsItsOwn)
{
    const auto& c = GetParam();
    Installation installation;
    const auto& home = installation.home();

    if (c.before != 0)
    {
        for (const juce::String name : { "vandrel.png", "vandrel-ovra.png" })
        {
            const auto file = home.getChildFile (c.throughLinks ? "real-" + name : name);
            ASSERT_TRUE (file.replaceWithText ("old"));
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), c.before), 0);

            if (c.throughLinks)
            {
                ASSERT_TRUE (file.createSymbolicLink (home.getChildFile (name), false));
            }
        }
    }

    const auto outcome = ovra::test::run (ovra::test::underUmask (c.umask, ovra::test::launch (home, { "--snapshot", "vandrel.png" })));
    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;

    for (auto* name : { "vandrel.png", "vandrel-ovra.png" })
    {
        EXPECT_EQ (modeOf (home.getChildFile (name)), c.mode) << name << ": " << std::oct << modeOf (home.getChildFile (name));
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (home.getChildFile (name)).getWidth(), 1840) << name;

        if (c.throughLinks)
        {
            EXPECT_FALSE (home.getChildFile (name).isSymbolicLink()) << "the link is what gets replaced";
            EXPECT_EQ (home.getChildFile ("real-" + juce::String (name)).loadFileAsString(), "old");
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotModes, ::testing::ValuesIn (modeCases), ovra::test::ByIndex());

namespace
{
    struct Owner
    {
        uid_t user;
        gid_t group;

        bool operator== (const Owner& other) const     { return user == other.user && group == other.group; }
    };

    std::ostream& operator<< (std::ostream& os, const Owner& o)     { return os << o.user << ":" << o.group; }

    Owner ownerOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? Owner { info.st_uid, info.st_gid } : Owner { 0, 0 };
    }
}

// Root writing into a user's folder: each image stays the user's, as it was, and not root's.
TEST (SnapshotOwners, RootReplacingAUsersFileLeavesItTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";

    Installation installation;
    const auto shots = installation.home().getChildFile ("shots");
    ASSERT_TRUE (shots.createDirectory());

    const std::pair<const char*, Owner> files[] { { "vandrel.png", { 65534, 65534 } }, { "vandrel-ovra.png", { 65534, 0 } } };

    for (const auto& [name, owner] : files)
    {
        ASSERT_TRUE (shots.getChildFile (name).replaceWithText ("old"));
        ASSERT_EQ (::chown (shots.getChildFile (name).getFullPathName().toRawUTF8(), owner.user, owner.group), 0);
        ASSERT_EQ (::chmod (shots.getChildFile (name).getFullPathName().toRawUTF8(), 0600), 0);
    }

    const auto outcome = ovra::test::run (ovra::test::launch (installation.home(), { "--snapshot", "shots/vandrel.png" }));
    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;

    for (const auto& [name, owner] : files)
    {
        EXPECT_EQ (ownerOf (shots.getChildFile (name)), owner) << name;
        EXPECT_EQ (modeOf (shots.getChildFile (name)), 0600u) << name;
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (shots.getChildFile (name)).getWidth(), 1840) << name;
    }
}

//==============================================================================
namespace
{
    /** Tells of the files made in one folder, through inotify. */
    class FolderWatch
    {
    public:
        explicit FolderWatch (const juce::File& folder)
            : fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
        {
            if (fd >= 0 && ::inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_CREATE) < 0)
            {
                ::close (fd);
                fd = -1;
            }
        }

        ~FolderWatch()          { if (fd >= 0) ::close (fd); }

        bool isWatching() const { return fd >= 0; }

        /** The names made since the last look, waiting up to the time given for the first. */
        juce::StringArray madeSince (int milliseconds)
        {
            juce::StringArray names;
            pollfd entry { fd, POLLIN, 0 };

            if (::poll (&entry, 1, milliseconds) <= 0)
                return names;

            alignas (inotify_event) char buffer[4096];

            for (auto got = ::read (fd, buffer, sizeof (buffer)); got > 0; got = ::read (fd, buffer, sizeof (buffer)))
            {
                for (auto* at = buffer; at < buffer + got;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (at);

                    if (event->len > 0)
                        names.add (juce::String::fromUTF8 (event->name));

                    at += sizeof (inotify_event) + event->len;
                }
            }

            return names;
        }

    private:
        int fd = -1;

        JUCE_DECLARE_NON_COPYABLE (FolderWatch)
    };

    /** Waits until the process is stopped (by SIGSTOP); false after the time given. */
    bool waitUntilStopped (pid_t pid, int milliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        for (;;)
        {
            // The state is the field after the command's name, which ends with the last ")".
            const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();

            if (stat.fromLastOccurrenceOf (")", false, false).trimStart().startsWithChar ('T'))
                return true;

            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            juce::Thread::sleep (1);
        }
    }

    struct InterruptingSignal
    {
        const char* name;
        int number;
    };

    void PrintTo (const InterruptingSignal& s, std::ostream* os)   { *os << s.name; }

    class SnapshotInterrupted : public ::testing::TestWithParam<InterruptingSignal> {};
}

// The process is stopped as soon as a temporary file appears; when it is still there, the process is
// sent the signal and let go on, so that the signal meets it while the temporary file exists. A run
// that was stopped too late (the file already renamed) goes on to its end, and another is started.
TEST_P (SnapshotInterrupted, WhileWritingEndsByTheSignalAndLeavesNoTemporaryFile)
{
    const auto signalNumber = GetParam().number;
    Installation installation;
    const auto& home = installation.home();
    const auto shots = home.getChildFile ("shots");

    auto caught = false;

    for (int attempt = 0; attempt < 20 && ! caught; ++attempt)
    {
        ASSERT_TRUE (shots.deleteRecursively() && shots.createDirectory());
        FolderWatch watch (shots);
        ASSERT_TRUE (watch.isWatching());

        ovra::test::Process process (ovra::test::launch (home, { "--snapshot", "shots/vandrel.png" }));

        while (! caught && process.isRunning())
        {
            for (const auto& name : watch.madeSince (20))
            {
                if (! name.startsWithChar ('.') || ! process.isRunning())
                    continue;

                ASSERT_EQ (::kill (process.processId(), SIGSTOP), 0);
                ASSERT_TRUE (waitUntilStopped (process.processId(), 5000));

                caught = shots.getChildFile (name).exists();

                if (caught)
                    ::kill (process.processId(), signalNumber);

                ::kill (process.processId(), SIGCONT);
                break;
            }
        }

        ASSERT_TRUE (process.waitForExit (20000));

        if (! caught)
            continue;

        EXPECT_EQ (process.endingSignal(), signalNumber) << "exit code " << process.exitCode() << "; " << process.errors();

        // No temporary file, and no image cut short: each is there whole or not at all.
        for (const auto& entry : juce::RangedDirectoryIterator (shots, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();
            EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << "left behind: " << file.getFileName();
            EXPECT_TRUE (file.getFileName() == "vandrel.png" || file.getFileName() == "vandrel-ovra.png") << file.getFileName();
            EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getHeight(), 736) << file.getFileName();
        }
    }

    EXPECT_TRUE (caught) << "no run was caught while its temporary file existed";
}

INSTANTIATE_TEST_SUITE_P (Signals, SnapshotInterrupted,
                          ::testing::Values (InterruptingSignal { "SIGINT", SIGINT }, InterruptingSignal { "SIGTERM", SIGTERM },
                                             InterruptingSignal { "SIGHUP", SIGHUP }),
                          [] (const auto& row) { return std::string (row.param.name); });

namespace
{
    /** An export with the test's hooks preloaded (support/ApplicationHooks.cpp), armed as a test says. */
    class SnapshotInterruptedTwice : public ::testing::Test
    {
    protected:
        Installation installation;
        const juce::File shots = installation.home().getChildFile ("shots");
        ovra::test::TempFolder control;

        /** Starts the export once these files of the hooks are made, and waits until it is held at `heldAt`. */
        std::unique_ptr<ovra::test::Process> startHeld (const juce::StringArray& armed, const juce::String& heldAt)
        {
            EXPECT_TRUE (shots.createDirectory());

            for (const auto& name : armed)
                EXPECT_TRUE ((control / name).create());

            auto process = std::make_unique<ovra::test::Process> (ovra::test::withHooks (control.path(),
                                                                      ovra::test::launch (installation.home(), { "--snapshot", "shots/vandrel.png" })));
            EXPECT_TRUE (ovra::test::waitForFile (control / heldAt, 20000)) << process->errors();
            return process;
        }
    };
}

// Two signals while the export makes its temporary file, before its name is known: the process ends
// by the first, as it would have without the file, once the file is gone.
TEST_F (SnapshotInterruptedTwice, TwoSignalsAsTheFileIsMadeEndItByTheFirst)
{
    const auto process = startHeld ({ "temporary-file.armed" }, "temporary-file.held");
    ASSERT_FALSE (HasFailure());

    // Both wait for the file's name; were they pending together, the lower number comes first.
    ASSERT_EQ (::kill (process->processId(), SIGHUP), 0);
    ASSERT_EQ (::kill (process->processId(), SIGTERM), 0);
    ASSERT_TRUE ((control / "temporary-file.go").create());
    ASSERT_TRUE (process->waitForExit (20000));

    EXPECT_EQ (process->endingSignal(), SIGHUP) << "exit code " << process->exitCode() << "; " << process->errors();
    EXPECT_EQ (ovra::test::temporaryFilesIn (shots).joinIntoString (" "), "");
}

// A closed terminal just after a kill: a library preloaded into the export holds it as it flushes its
// first image, and slows the removal of the temporary file, so that the second signal comes on the
// very thread whose handler is removing the file. It waits there until the process has ended by the
// first, and nothing is left behind.
TEST_F (SnapshotInterruptedTwice, ASecondSignalWhileTheFirstRemovesTheFileEndsNothingBeforeItIsGone)
{
    const auto process = startHeld ({ "flush.armed", "removal.slow" }, "flush.held");
    ASSERT_FALSE (HasFailure());

    ASSERT_EQ (::kill (process->processId(), SIGTERM), 0);
    ASSERT_TRUE (ovra::test::waitForFile (control / "removing", 10000)) << "the signal's handler removes the file";
    const auto remover = (pid_t) (control / "removing").loadFileAsString().getIntValue();
    ASSERT_EQ (::syscall (SYS_tgkill, process->processId(), remover, SIGHUP), 0);

    ASSERT_TRUE ((control / "flush.go").create());
    ASSERT_TRUE (process->waitForExit (20000));

    EXPECT_EQ (process->endingSignal(), SIGTERM) << "exit code " << process->exitCode() << "; " << process->errors();
    EXPECT_EQ (ovra::test::temporaryFilesIn (shots).joinIntoString (" "), "");
    EXPECT_EQ (shots.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0)
        << "no image was complete";
}

//==============================================================================
TEST (Snapshot, AnUnwritableStandardOutputIsAnErrorNotASuccess)
{
    Installation installation;
    auto options = ovra::test::launch (installation.home(), { "--snapshot", "vandrel.png" });
    options.standardOutputPath = "/dev/full";

    const auto outcome = ovra::test::run (options);

    EXPECT_NE (outcome.exitCode, 0);
    EXPECT_NE (outcome.exitCode, -1) << "the process should end on its own";
    EXPECT_TRUE (outcome.errors.contains ("standard output")) << outcome.errors;
    EXPECT_TRUE (installation.home().getChildFile ("vandrel.png").existsAsFile());
}

//==============================================================================
namespace
{
    /** Listens where the X server of a display would, on Linux's abstract socket of that name,
        which leaves no file behind; hangs up on whoever calls, so that the caller does not wait.
    */
    class ListeningDisplay
    {
    public:
        ListeningDisplay()
        {
            for (number = 4000; number < 4100; ++number)
            {
                socketFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);

                const auto path = "/tmp/.X11-unix/X" + std::to_string (number);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                std::memcpy (address.sun_path + 1, path.data(), path.size());
                const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + path.size());

                if (::bind (socketFd, reinterpret_cast<sockaddr*> (&address), length) == 0
                      && ::listen (socketFd, 8) == 0)
                    return;

                ::close (socketFd);
                socketFd = -1;
            }
        }

        ~ListeningDisplay()
        {
            if (socketFd >= 0)
                ::close (socketFd);
        }

        bool isListening() const        { return socketFd >= 0; }
        juce::String name() const       { return ":" + juce::String (number); }

        /** True when someone has called since the last look. */
        bool hangUp()
        {
            auto called = false;

            for (auto client = ::accept (socketFd, nullptr, nullptr); client >= 0;
                 client = ::accept (socketFd, nullptr, nullptr))
            {
                ::close (client);
                called = true;
            }

            return called;
        }

    private:
        int socketFd = -1;
        int number = 0;

        JUCE_DECLARE_NON_COPYABLE (ListeningDisplay)
    };
}

TEST (Snapshot, TalksToNoDisplayEvenWhenOneIsNamed)
{
    ListeningDisplay display;
    ASSERT_TRUE (display.isListening());

    Installation installation;
    auto options = ovra::test::launch (installation.home(), { "--snapshot", "vandrel.png" });
    options.environment["DISPLAY"] = display.name().toStdString();

    ovra::test::Process process (options);
    auto called = false;

    for (int slice = 0; slice < 400 && ! process.waitForExit (50); ++slice)
        called = display.hangUp() || called;

    called = display.hangUp() || called;

    ASSERT_FALSE (process.isRunning());
    EXPECT_EQ (process.exitCode(), 0) << process.errors();
    EXPECT_FALSE (called);
    EXPECT_TRUE (installation.home().getChildFile ("vandrel-ovra.png").existsAsFile());
}

//==============================================================================
namespace
{
    /** The kind of thing at a path (S_IFMT of lstat), and, for a link, of what it leads to. */
    juce::String kindAt (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        struct stat here {}, led {};

        if (::lstat (path.toRawUTF8(), &here) != 0)
            return "nothing";

        const auto kind = juce::String::toHexString ((int) (here.st_mode & S_IFMT));

        if (! S_ISLNK (here.st_mode))
            return kind;

        return kind + " to " + (::stat (path.toRawUTF8(), &led) == 0 ? juce::String::toHexString ((int) (led.st_mode & S_IFMT))
                                                                     : juce::String ("nothing"));
    }

    /** A socket bound at this path, which stays when the descriptor goes. */
    bool makeSocket (const juce::File& at)
    {
        const auto path = at.getFullPathName().toStdString();
        sockaddr_un address {};

        if (path.size() >= sizeof (address.sun_path))
            return false;

        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const auto bound = fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;

        if (fd >= 0)
            ::close (fd);

        return bound;
    }

    struct NotAFileCase
    {
        const char* what;
        const char* name;                                   // the image whose path it is, in the home folder
        std::function<bool (const juce::File&)> make;       // puts it there; false when that cannot be done here
        const char* why;                                    // a part of the complaint
        bool outputToAFile = false;                         // standard output sent to a file, "out.txt" in the home folder
    };

    bool makeDevice (const juce::File& at)
    {
        // The system's /dev/null, as mknod makes it: only root can.
        return ::mknod (at.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;
    }

    bool makeFifo (const juce::File& at)
    {
        return ::mkfifo (at.getFullPathName().toRawUTF8(), 0644) == 0;
    }

    std::function<bool (const juce::File&)> linkAs (const char* destination)
    {
        return [destination] (const juce::File& at) { return ::symlink (destination, at.getFullPathName().toRawUTF8()) == 0; };
    }

    const char* const toADescriptor = "it is a link to what a process has open (through /proc, as /dev/stdout is), "
                                      "not to a regular file; it was left alone";

    std::function<bool (const juce::File&)> linkTo (std::function<bool (const juce::File&)> make)
    {
        return [make] (const juce::File& at)
        {
            const auto target = at.getSiblingFile ("target");
            return make (target) && ::symlink ("target", at.getFullPathName().toRawUTF8()) == 0;
        };
    }

    const NotAFileCase notAFileCases[] {
        { "a character device",                 "v.png",        makeDevice,             "it is a character device" },
        { "a FIFO",                             "v.png",        makeFifo,               "it is a FIFO" },
        { "a socket",                           "v.png",        makeSocket,             "it is a socket" },
        { "a FIFO at the second path",          "v-ovra.png",   makeFifo,               "it is a FIFO" },
        { "a link to a device",                 "v.png",        linkTo (makeDevice),    "it is a link to a character device" },
        { "a link to a FIFO",                   "v-ovra.png",   linkTo (makeFifo),      "it is a link to a FIFO" },
        { "a link to the program's standard output, as /dev/stdout is", "v.png", linkAs ("/proc/self/fd/1"), toADescriptor },

        // Standard output sent to a file: what the link leads to is a regular file, but the link leads
        // through the process's descriptors, and an image renamed over it would take the link's place.
        { "a link to /proc/self/fd/1, standard output a file",  "v.png",      linkAs ("/proc/self/fd/1"),   toADescriptor, true },
        { "a link to /dev/stdout, standard output a file",      "v.png",      linkAs ("/dev/stdout"),       toADescriptor, true },
        { "a link to /dev/fd/1, standard output a file",        "v-ovra.png", linkAs ("/dev/fd/1"),         toADescriptor, true },
        { "a link to a link to /proc/self/fd/1",                "v.png",
          [] (const juce::File& at) { return linkAs ("/proc/self/fd/1") (at.getSiblingFile ("target")) && linkAs ("target") (at); },
          toADescriptor, true },
    };

    void PrintTo (const NotAFileCase& c, std::ostream* os)     { *os << c.what; }

    class SnapshotOverWhatIsNotAFile : public ::testing::TestWithParam<NotAFileCase> {};
}

TEST_P (SnapshotOverWhatIsNotAFile, IsRefusedAndLeftAloneAndTheOtherImageIsWritten)
{
    const auto& c = GetParam();
    Installation installation;
    const auto& home = installation.home();
    const auto refused = home.getChildFile (c.name);
    const auto other = home.getChildFile (juce::String (c.name) == "v.png" ? "v-ovra.png" : "v.png");

    if (! c.make (refused))
        GTEST_SKIP() << "cannot make " << c.what << " here: " << std::strerror (errno);

    const auto kindBefore = kindAt (refused);
    const auto target = home.getChildFile ("target");
    const auto targetBefore = kindAt (target);

    auto options = ovra::test::launch (home, { "--snapshot", "v.png" });
    const auto outputFile = home.getChildFile ("out.txt");

    if (c.outputToAFile)
        options.standardOutputPath = outputFile.getFullPathName();

    const auto outcome = ovra::test::run (options);

    EXPECT_EQ (outcome.exitCode, 1) << outcome.errors;
    EXPECT_EQ (c.outputToAFile ? outputFile.loadFileAsString() : outcome.output, other.getFullPathName() + "\n")
        << "nothing but the other image's path where the link leads";
    EXPECT_TRUE (outcome.errors.startsWith ("ovra-vandrel: cannot write " + refused.getFullPathName() + ": " + c.why)) << outcome.errors;
    EXPECT_EQ (outcome.errors.indexOfChar ('\n'), outcome.errors.length() - 1) << "one line: " << outcome.errors;

    EXPECT_EQ (kindAt (refused), kindBefore) << "left as it was";
    EXPECT_EQ (kindAt (target), targetBefore);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (other).getWidth(), 1840);

    const auto hidden = ovra::test::temporaryFilesIn (home);
    EXPECT_TRUE (hidden.isEmpty()) << "left behind: " << hidden.joinIntoString (", ");
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotOverWhatIsNotAFile, ::testing::ValuesIn (notAFileCases), ovra::test::ByIndex());

//==============================================================================
namespace
{
    struct SystemStreamCase
    {
        const char* path;           // the image's path: one of the system's links to the process's streams
        const char* otherImage;     // the second image, made beside it; nullptr when it cannot be
    };

    const SystemStreamCase systemStreamCases[] {
        { "/dev/stdout",    "/dev/stdout-ovra.png" },
        { "/dev/stderr",    "/dev/stderr-ovra.png" },
        { "/dev/stdin",     "/dev/stdin-ovra.png" },
        { "/dev/fd/1",      nullptr },      // its folder is, as the system finds it, /proc/<pid>/fd
    };

    void PrintTo (const SystemStreamCase& c, std::ostream* os)     { *os << c.path; }

    class SnapshotOverTheSystemsStreams : public ::testing::TestWithParam<SystemStreamCase> {};

    // A /dev of the test's own, with the links every system has, in a mount namespace of its own (as
    // root in a container, this is the real /dev). The program runs with its three streams on files
    // of the test's, so that each link leads to a regular file; what remains of /dev is then told.
    const char* const withDevOfItsOwn =
        "mount -t tmpfs none /dev && mknod -m 666 /dev/null c 1 3 && ln -s /proc/self/fd /dev/fd "
        "&& ln -s /proc/self/fd/0 /dev/stdin && ln -s /proc/self/fd/1 /dev/stdout && ln -s /proc/self/fd/2 /dev/stderr "
        "|| exit 99\n"
        "\"$0\" --snapshot \"$1\" < \"$2/in.txt\" > \"$2/out.txt\" 2> \"$2/err.txt\"\n"
        "echo $? > \"$2/exit\"\n"
        "for name in stdin stdout stderr fd; do echo \"$name $(stat -c %F /dev/$name) $(readlink /dev/$name)\"; done > \"$2/links\"\n"
        "[ -z \"$3\" ] || cp \"$3\" \"$2/other.png\"\n";
}

TEST_P (SnapshotOverTheSystemsStreams, LeavesTheLinkAsItWasAndWritesNothingWhereItLeads)
{
    const auto& c = GetParam();
    Installation installation;
    ovra::test::TempFolder report;

    auto options = ovra::test::launch (installation.home(), {});
    options.command = { "/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /dev" };

    if (! juce::File (options.command[0]).existsAsFile() || ovra::test::run (options).exitCode != 0)
        GTEST_SKIP() << "needs root and mount namespaces (unshare -m) to make a /dev of the test's";

    ASSERT_TRUE ((report / "in.txt").replaceWithText ("input\n", false, false, "\n"));
    options.command.set (4, withDevOfItsOwn);
    options.command.addArray ({ ovra::test::applicationFile().getFullPathName(), c.path, report.path().getFullPathName(),
                                c.otherImage != nullptr ? c.otherImage : "" });

    const auto outcome = ovra::test::run (options);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;

    EXPECT_EQ ((report / "exit").loadFileAsString(), "1\n");
    EXPECT_EQ ((report / "links").loadFileAsString(), "stdin symbolic link /proc/self/fd/0\n"
                                                      "stdout symbolic link /proc/self/fd/1\n"
                                                      "stderr symbolic link /proc/self/fd/2\n"
                                                      "fd symbolic link /proc/self/fd\n") << "left as they were";

    const auto errors = (report / "err.txt").loadFileAsString();
    EXPECT_TRUE (errors.contains (": it is a link to what a process has open (through /proc, as /dev/stdout is), "
                                  "not to a regular file; it was left alone\n")) << errors;
    EXPECT_EQ ((report / "in.txt").loadFileAsString(), "input\n");

    // What the streams lead to holds what the program printed, and no image.
    for (auto* name : { "in.txt", "out.txt", "err.txt" })
        EXPECT_FALSE ((report / name).loadFileAsString().startsWith ("\x89PNG")) << name;

    if (c.otherImage != nullptr)
    {
        EXPECT_EQ ((report / "out.txt").loadFileAsString(), juce::String (c.otherImage) + "\n");
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (report / "other.png").getWidth(), 1840) << "the other image is still written";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotOverTheSystemsStreams, ::testing::ValuesIn (systemStreamCases), ovra::test::ByIndex());

//==============================================================================
namespace
{
    struct LinkCase
    {
        const char* argument;       // run in home/work, where "latest" leads to "shots/2026"
        const char* first;          // where the images are expected, under the home folder
        const char* second;
    };

    const LinkCase linkCases[] {
        { "latest/../report.png",           "work/shots/report.png",        "work/shots/report-ovra.png" },
        { "latest/v.png",                   "work/shots/2026/v.png",        "work/shots/2026/v-ovra.png" },
        { "@/work/latest/../../report.png", "work/report.png",              "work/report-ovra.png" },
        { "latest/../../latest/./v.png",   "work/shots/2026/v.png",        "work/shots/2026/v-ovra.png" },
    };

    void PrintTo (const LinkCase& c, std::ostream* os)     { *os << c.argument; }

    class SnapshotThroughALink : public ::testing::TestWithParam<LinkCase> {};
}

// The system takes "latest/.." as the folder above the one the link leads to; cleaning the text
// ("latest/.." struck out) would name another file, one that the user did not name.
TEST_P (SnapshotThroughALink, WritesWhereTheSystemFindsThePathAndPrintsTheRealPaths)
{
    const auto& c = GetParam();
    Installation installation;
    const auto& home = installation.home();
    const auto work = home.getChildFile ("work");

    ASSERT_TRUE (work.getChildFile ("shots/2026").createDirectory());
    ASSERT_EQ (::symlink ("shots/2026", work.getChildFile ("latest").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (work.getChildFile ("report.png").replaceWithText ("mine"));
    ASSERT_TRUE (home.getChildFile ("report.png").replaceWithText ("mine too"));

    auto options = ovra::test::launch (home, { "--snapshot", expand (c.argument, home) });
    options.workingDirectory = work;
    const auto outcome = ovra::test::run (options);

    const auto first = home.getChildFile (c.first), second = home.getChildFile (c.second);

    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");
    EXPECT_EQ (outcome.output, printed ({ first.getFullPathName(), second.getFullPathName() }));

    for (const auto& file : { first, second })
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getHeight(), 736) << file.getFullPathName();

    if (first != work.getChildFile ("report.png"))
    {
        EXPECT_EQ (work.getChildFile ("report.png").loadFileAsString(), "mine");
    }

    EXPECT_EQ (home.getChildFile ("report.png").loadFileAsString(), "mine too");
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotThroughALink, ::testing::ValuesIn (linkCases), ovra::test::ByIndex());

//==============================================================================
// Standard output is a pipe that the test holds: the export meets it after the first image is in place,
// when it prints that image's path. It is full, so that the export waits there until the reader has gone.
TEST (SnapshotOutput, AReaderThatHasGoneIsAFailedWriteAndBothImagesAreWritten)
{
    Installation installation;
    const auto& home = installation.home();
    ovra::test::OutputPipe pipe;
    ASSERT_TRUE (pipe.isReady() && pipe.fill());

    auto options = ovra::test::launch (home, { "--snapshot", "v.png" });
    options.standardOutputPath = pipe.path();
    ovra::test::Process process (options);

    ASSERT_TRUE (ovra::test::waitUntilWritingOutput (process.processId(), 20000)) << process.errors();
    pipe.closeReader();
    ASSERT_TRUE (process.waitForExit (20000));

    EXPECT_EQ (process.endingSignal(), 0) << "ended by signal " << process.endingSignal();
    EXPECT_EQ (process.exitCode(), 1) << process.errors();
    EXPECT_EQ (process.errors(), "ovra-vandrel: cannot write the path of " + home.getChildFile ("v.png").getFullPathName() + " to standard output\n"
                                 "ovra-vandrel: cannot write the path of " + home.getChildFile ("v-ovra.png").getFullPathName() + " to standard output\n");

    for (auto* name : { "v.png", "v-ovra.png" })
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (home.getChildFile (name)).getWidth(), 1840) << name;
}

TEST (SnapshotOutput, SettingsThatAWindowSavesWhileTheExportRunsAreNotOverwritten)
{
    Installation installation;
    const auto& home = installation.home();
    storeSettings (home, "dark");

    ovra::test::OutputPipe pipe;
    ASSERT_TRUE (pipe.isReady() && pipe.fill());

    auto options = ovra::test::launch (home, { "--snapshot", "v.png" });
    options.standardOutputPath = pipe.path();
    ovra::test::Process process (options);

    // The first image is in place: the export has read whatever it reads by now, and waits to print.
    ASSERT_TRUE (ovra::test::waitUntilWritingOutput (process.processId(), 20000)) << process.errors();
    ASSERT_TRUE (home.getChildFile ("v.png").existsAsFile());

    const juce::String saved ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"size\" val=\"0.75\"/>\n  <VALUE name=\"skin\" val=\"1\"/>\n</PROPERTIES>\n");
    ASSERT_TRUE (ovra::test::settingsFile (home).replaceWithText (saved, false, false, "\n"));

    pipe.drain();
    ASSERT_TRUE (process.waitForExit (20000));
    EXPECT_EQ (process.exitCode(), 0) << process.errors();

    EXPECT_EQ (ovra::test::settingsFile (home).loadFileAsString(), saved);
    EXPECT_TRUE (home.getChildFile ("v-ovra.png").existsAsFile());
}

//==============================================================================
namespace
{
    struct CtrlCCase
    {
        const char* what;
        std::vector<const char*> arguments;
        bool ignoredAtStart;        // as a shell without job control starts a background job
    };

    const CtrlCCase ctrlCCases[] {
        { "status",                         { "--status" },                 false },
        { "snapshot",                       { "--snapshot", "v.png" },      false },
        { "status, SIGINT ignored",         { "--status" },                 true },
        { "snapshot, SIGINT ignored",       { "--snapshot", "v.png" },      true },
    };

    void PrintTo (const CtrlCCase& c, std::ostream* os)    { *os << c.what; }

    class CommandLineCtrlC : public ::testing::TestWithParam<CtrlCCase> {};
}

// Sent while the mode waits to print on a full pipe, past everything the framework sets up at start.
TEST_P (CommandLineCtrlC, EndsTheModeAsSigtermDoesUnlessIgnoredAtStart)
{
    const auto& c = GetParam();
    Installation installation;
    const auto& home = installation.home();

    ovra::test::OutputPipe pipe;
    ASSERT_TRUE (pipe.isReady() && pipe.fill());

    auto options = ovra::test::launch (home, juce::StringArray (c.arguments.data(), (int) c.arguments.size()));
    options.standardOutputPath = pipe.path();

    if (c.ignoredAtStart)
        options.ignoredSignals = { SIGINT };

    ovra::test::Process process (options);

    ASSERT_TRUE (ovra::test::waitUntilWritingOutput (process.processId(), 20000)) << process.errors();
    ASSERT_EQ (::kill (process.processId(), SIGINT), 0);

    // Time for the signal to act before the pipe lets the process go on.
    EXPECT_EQ (process.waitForExit (c.ignoredAtStart ? 200 : 10000), ! c.ignoredAtStart);
    pipe.drain();
    ASSERT_TRUE (process.waitForExit (20000));

    if (c.ignoredAtStart)
    {
        EXPECT_EQ (process.endingSignal(), 0);
        EXPECT_EQ (process.exitCode(), 0) << process.errors();
    }
    else
    {
        EXPECT_EQ (process.endingSignal(), SIGINT) << "exit code " << process.exitCode() << "; " << process.errors();
    }

    // The snapshot waited after its first image: the second comes only when it goes on.
    if (juce::String (c.arguments[0]) == "--snapshot")
    {
        EXPECT_EQ (home.getChildFile ("v-ovra.png").existsAsFile(), c.ignoredAtStart);
    }

    for (const auto& name : ovra::test::temporaryFilesIn (home))
        ADD_FAILURE() << "left behind: " << name;
}

INSTANTIATE_TEST_SUITE_P (Cases, CommandLineCtrlC, ::testing::ValuesIn (ctrlCCases), ovra::test::ByIndex());
