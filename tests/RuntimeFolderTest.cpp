// The application as the session starts it, seen from outside: which runtime folder its launches meet
// in, what the programs it starts find in their environment, and what it says when no lock can be had.
// The system's /run and /tmp are replaced, for the programs a test starts, by mounts that only those
// programs see, so that nothing reaches the real ones.

#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/PasswordDatabase.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using ovra::test::Process;
using ovra::test::VirtualDisplay;

namespace
{
    const juce::String title ("OVRA VANDREL");

    const juce::String euid ((unsigned int) ::geteuid());

    /** A word for the shell, whatever it holds. */
    juce::String quoted (const juce::String& text)
    {
        return "'" + text.replace ("'", "'\\''") + "'";
    }

    /** True when this test may run programs in a mount namespace of their own and mount there: root,
        unshare and nsenter, and a system that allows it (a container may not).
    */
    bool canUsePrivateMounts()
    {
        static const bool can = []
        {
            if (::geteuid() != 0 || ! juce::File ("/usr/bin/unshare").existsAsFile() || ! juce::File ("/usr/bin/nsenter").existsAsFile())
                return false;

            Process::Options probe;
            probe.command = { "/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", "mount -t tmpfs tmpfs /run" };
            return ovra::test::run (probe).exitCode == 0;
        }();

        return can;
    }

    /** The command to put before a program's to run it in a mount namespace of its own, once these
        shell commands have set its mounts up.
    */
    juce::StringArray inPrivateMounts (const juce::StringArray& setUp)
    {
        return { "/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                 "set -e\n" + setUp.joinIntoString ("\n") + "\nexec \"$@\"", "sh" };
    }

    /** The set-up of a session with /run and /tmp of its own, where /run/user/<euid> is the session's
        runtime folder. Everything that was in /tmp is put back in the new one, each entry bound to the
        real one (the display's socket, the test's folders, and the build itself when the checkout is
        there), but for a fallback private folder: a launch that fell back to /tmp would make its
        folder in the new /tmp only, never in the real one.
    */
    juce::StringArray sessionMounts()
    {
        return {
            "mount -t tmpfs -o mode=0755 tmpfs /run",
            "mkdir -m 0755 /run/user /run/realtmp",
            "mkdir -m 0700 /run/user/" + euid,
            "mount --bind /tmp /run/realtmp",
            "mount -t tmpfs -o mode=1777 tmpfs /tmp",
            "for entry in /run/realtmp/* /run/realtmp/.[!.]* /run/realtmp/..?*; do",
            "    name=${entry##*/}",
            "    case $name in ovra-vandrel-*) continue ;; esac",
            "    if [ -L \"$entry\" ]; then cp -P \"$entry\" \"/tmp/$name\"",
            "    elif [ -d \"$entry\" ]; then mkdir \"/tmp/$name\"; mount --bind \"$entry\" \"/tmp/$name\"",
            "    elif [ -e \"$entry\" ]; then : > \"/tmp/$name\"; mount --bind \"$entry\" \"/tmp/$name\"",
            "    fi",
            "done",
        };
    }

    /** The command to put before a program's to run it among the mounts of a running process. */
    juce::StringArray inMountsOf (const Process& process)
    {
        return { "/usr/bin/nsenter", "--target", juce::String (process.processId()), "--mount", "--" };
    }

    void expectNoAssertions (Process& process)
    {
        const auto errors = process.errors();
        EXPECT_FALSE (errors.contains ("JUCE Assertion")) << errors;
        EXPECT_FALSE (errors.contains ("Leaked objects")) << errors;
    }

    bool waitForWindowCheck (Process& process)
    {
        return process.waitForOutput ([] (const juce::String& out) { return out.startsWith ("OVRA WINDOW") && out.containsChar ('\n'); }, 10000);
    }

    void makeFolder (const juce::File& folder, mode_t mode)
    {
        ASSERT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0);
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), mode), 0);   // past the umask
    }
}

//==============================================================================
namespace
{
    /** XDG_RUNTIME_DIR as the application finds it at start, and whether what it starts may see it. */
    struct RuntimeVariableCase
    {
        const char* what;

        /** Makes the folder in `folders` (or not) and returns its path. */
        std::function<juce::File (const juce::File& folders)> prepare;
        bool kept;
    };

    const RuntimeVariableCase runtimeVariables[] {
        { "another user's, as plain su leaves it to root", [] (const juce::File& folders)
          {
              const auto theirs = folders.getChildFile ("theirs");
              makeFolder (theirs, 0700);
              EXPECT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), 65534, 65534), 0);
              return theirs;
          }, false },
        { "open to the group", [] (const juce::File& folders)
          {
              makeFolder (folders.getChildFile ("open"), 0750);
              return folders.getChildFile ("open");
          }, false },
        { "missing", [] (const juce::File& folders) { return folders.getChildFile ("missing"); }, false },
        { "the user's own", [] (const juce::File& folders)
          {
              makeFolder (folders.getChildFile ("own"), 0700);
              return folders.getChildFile ("own");
          }, true },
    };

    void PrintTo (const RuntimeVariableCase& c, std::ostream* os)  { *os << c.what; }

    class RuntimeVariableAtStart : public ::testing::TestWithParam<RuntimeVariableCase> {};
}

TEST_P (RuntimeVariableAtStart, ReachesWhatTheApplicationStartsOnlyWhenItNamesAFitFolder)
{
    const juce::File gsettings ("/usr/bin/gsettings");

    if (! gsettings.existsAsFile())
        GTEST_SKIP() << "the framework starts gsettings only when it is installed";

    if (! canUsePrivateMounts())
        GTEST_SKIP() << "needs root and a mount namespace to put a stand-in in gsettings' place";

    // A gsettings that notes, each time the framework starts it, what it finds in XDG_RUNTIME_DIR.
    const ovra::test::TempFolder folders;
    const auto fake = folders / "gsettings", record = folders / "record", home = folders / "home";
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\n"
                                       "if [ -n \"${XDG_RUNTIME_DIR+set}\" ]; then echo \"set $XDG_RUNTIME_DIR\"; else echo unset; fi >> "
                                       + quoted (record.getFullPathName()) + "\n",
                                       false, false, "\n"));
    ASSERT_EQ (::chmod (fake.getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_TRUE (home.createDirectory());

    const auto runtime = GetParam().prepare (folders.path());

    // A snapshot: the framework asks gsettings for the theme there too, and it needs no display.
    auto options = ovra::test::launch (home, { "--snapshot", home.getChildFile ("shot.png").getFullPathName() });
    options.environment["XDG_RUNTIME_DIR"] = runtime.getFullPathName().toStdString();
    const auto outcome = ovra::test::run (ovra::test::runThrough (inPrivateMounts (juce::StringArray ("mount --bind " + quoted (fake.getFullPathName()) + " " + gsettings.getFullPathName())),
                                                                  options));
    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;

    const auto lines = juce::StringArray::fromLines (record.loadFileAsString().trimEnd());
    ASSERT_FALSE (record.loadFileAsString().isEmpty()) << "the framework started no gsettings";

    for (const auto& line : lines)
        EXPECT_EQ (line, GetParam().kept ? "set " + runtime.getFullPathName() : juce::String ("unset"));
}

INSTANTIATE_TEST_SUITE_P (Cases, RuntimeVariableAtStart, ::testing::ValuesIn (runtimeVariables), ovra::test::ByIndex());

//==============================================================================
namespace
{
    /** The programs that the framework starts for the display's scale, and whether they are here. */
    bool desktopSettingsProgramsAreHere()
    {
        return juce::File ("/usr/bin/gsettings").existsAsFile();
    }

    /** The same options with nothing in the environment that names where the desktop's settings
        store keeps its files, as a start from cron or `env -i` has it.
    */
    Process::Options withoutDesktopFolders (Process::Options options)
    {
        for (const auto* variable : { "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "DCONF_PROFILE" })
            options.environment[variable] = std::nullopt;

        return options;
    }

    struct MissingHomeCase
    {
        const char* what;
        bool named;         // HOME names a folder that does not exist; else there is no home folder at all
        const char* cache;  // XDG_CACHE_HOME, with @ for the missing home folder; nullptr: unset
    };

    const MissingHomeCase missingHomes[] {
        { "a home folder that does not exist",                   true,  nullptr },
        { "no home folder at all",                               false, nullptr },
        { "a cache folder named in a home that does not exist",  true,  "@/.cache" },
        { "a relative cache folder",                             true,  "cache" },
    };

    void PrintTo (const MissingHomeCase& c, std::ostream* os)  { *os << c.what; }

    class MissingHomeAtStart : public ::testing::TestWithParam<MissingHomeCase> {};
}

// The framework asks gsettings (and dconf) for the display's scale, a snapshot too. With no runtime
// folder named, their settings store would make "~/.cache/dconf", the home folder and its parents
// on the way (or those of a cache folder named in it), or ".cache" in the working folder when there is
// no home folder (or the cache folder's name there when it is relative).
TEST_P (MissingHomeAtStart, IsMadeByNothingThatTheApplicationStarts)
{
    if (! desktopSettingsProgramsAreHere())
        GTEST_SKIP() << "the framework starts gsettings only when it is installed";

    if (! GetParam().named && ! ovra::test::PasswordDatabase::isAvailable())
        GTEST_SKIP() << "needs nss_wrapper for a password database that names no usable home folder";

    const ovra::test::TempFolder folders;
    const auto work = folders / "work", gone = folders / "gone";
    ASSERT_TRUE (work.createDirectory());

    auto options = withoutDesktopFolders (ovra::test::launch (gone.getChildFile ("home"), { "--snapshot", "v.png" }));
    options.workingDirectory = work;

    const ovra::test::PasswordDatabase database ("~");

    if (! GetParam().named)
    {
        options.environment["HOME"] = std::nullopt;
        options = database.applyTo (options);
    }

    if (GetParam().cache != nullptr)
        options.environment["XDG_CACHE_HOME"] = juce::String (GetParam().cache).replace ("@", gone.getChildFile ("home").getFullPathName()).toStdString();

    const auto outcome = ovra::test::run (options);
    EXPECT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE (work.getChildFile ("v.png").existsAsFile());
    EXPECT_FALSE (gone.exists());
    EXPECT_FALSE (work.getChildFile (".cache").exists());
    EXPECT_FALSE (work.getChildFile ("cache").exists());
}

INSTANTIATE_TEST_SUITE_P (Cases, MissingHomeAtStart, ::testing::ValuesIn (missingHomes), ovra::test::ByIndex());

//==============================================================================
/** A user's session on a screen of its own, for plain starts that open a window. */
class RuntimeFolderWindow : public ::testing::Test
{
protected:
    VirtualDisplay display;
    ovra::test::TempFolder folders;

    void SetUp() override
    {
        ASSERT_TRUE (display.isRunning());
    }

    /** A plain start on this display, asked to print its window check line, with this runtime folder
        (nothing: without the variable).
    */
    Process::Options plainStart (const juce::File& home, const std::optional<juce::String>& runtime) const
    {
        auto options = ovra::test::launch (home, {});
        options.environment["DISPLAY"] = display.name().toStdString();
        options.environment["OVRA_WINDOW_CHECK"] = "1";
        options.environment["XDG_RUNTIME_DIR"] = runtime.has_value() ? std::optional<std::string> (runtime->toStdString()) : std::nullopt;
        return options;
    }

    /** Closes the one window as its title bar does and expects the process to end cleanly. */
    void closeWindowOf (Process& process)
    {
        const auto windows = display.findWindows (title, 1, 10000);
        ASSERT_EQ (windows.size(), 1) << "one window";
        display.close (windows[0]);
        ASSERT_TRUE (process.waitForExit (10000));
        EXPECT_EQ (process.exitCode(), 0);
        expectNoAssertions (process);
    }
};

TEST_F (RuntimeFolderWindow, ALaunchWithoutTheRuntimeVariableMeetsTheSessionsWindowThroughTheSystemsRuntimeFolder)
{
    if (! canUsePrivateMounts())
        GTEST_SKIP() << "needs root and a mount namespace to stand in for /run and /tmp";

    // The home folder is in the new /run.
    auto setUp = sessionMounts();
    setUp.add ("mkdir -m 0700 /run/home");
    setUp.add ("cd /run/home");
    const auto session = inPrivateMounts (setUp);

    // Started from the test's folder: the home folder is there only among the new mounts.
    const auto start = [this] (const juce::StringArray& prefix, const std::optional<juce::String>& runtime)
    {
        auto options = plainStart (juce::File ("/run/home"), runtime);
        options.workingDirectory = folders.path();
        return std::make_unique<Process> (ovra::test::runThrough (prefix, options));
    };

    auto first = start (session, "/run/user/" + euid);
    ASSERT_TRUE (waitForWindowCheck (*first)) << first->errors();

    // A launch from a launcher or cron, without the variable, among the same mounts.
    auto second = start (inMountsOf (*first), std::nullopt);
    ASSERT_TRUE (second->waitForExit (5000)) << "it opened a window of its own: " << second->output();
    EXPECT_EQ (second->exitCode(), 0) << second->errors();
    EXPECT_EQ (second->output(), "") << "no window, so no window check line";
    expectNoAssertions (*second);

    closeWindowOf (*first);
}

TEST_F (RuntimeFolderWindow, APlainStartWhoseLockFileCannotBeMadeSaysSoWithTheSystemsReason)
{
    // A folder in the lock file's place, in the user's own private folder.
    const auto runtime = folders / "runtime", home = folders / "home";
    makeFolder (runtime, 0700);
    makeFolder (runtime.getChildFile ("ovra-vandrel"), 0700);
    makeFolder (runtime.getChildFile ("ovra-vandrel/instance"), 0700);
    ASSERT_TRUE (home.createDirectory());

    Process process (plainStart (home, runtime.getFullPathName()));
    ASSERT_TRUE (waitForWindowCheck (process)) << process.errors();

    EXPECT_EQ (process.errors(), "ovra-vandrel: single instance is off: the lock file "
                                     + runtime.getChildFile ("ovra-vandrel/instance").getFullPathName()
                                     + " cannot be made or locked: " + juce::String (std::strerror (EISDIR)) + "\n");

    closeWindowOf (process);
}

// As the snapshot above, a window started from cron or `env -i` with a home folder that does not
// exist: nothing makes it, so the window's choice is a save that fails, as README promises.
TEST_F (RuntimeFolderWindow, AHomeThatDoesNotExistIsMadeByNothingAndTheCloseSaysItsChoiceIsUnsaved)
{
    if (! canUsePrivateMounts())
        GTEST_SKIP() << "needs root and a mount namespace to stand in for /run and /tmp";

    if (! desktopSettingsProgramsAreHere())
        GTEST_SKIP() << "the framework starts gsettings only when it is installed";

    const auto gone = folders / "gone";
    const auto home = gone.getChildFile ("home");
    auto options = withoutDesktopFolders (plainStart (home, std::nullopt));
    options.workingDirectory = folders.path();

    Process process (ovra::test::runThrough (inPrivateMounts (sessionMounts()), options));
    ASSERT_TRUE (waitForWindowCheck (process)) << process.errors();

    const auto windows = display.findWindows (title, 1, 10000);
    ASSERT_EQ (windows.size(), 1) << "one window";
    display.close (windows[0]);
    ASSERT_TRUE (process.waitForExit (10000));

    EXPECT_EQ (process.exitCode(), 1);
    EXPECT_EQ (process.errors(), "ovra-vandrel: cannot save the settings to " + ovra::test::settingsFile (home).getFullPathName() + ": "
                                     + home.getFullPathName() + " does not exist, and is not made\n");
    EXPECT_FALSE (gone.exists());
    expectNoAssertions (process);
}
