/*
 * Builds Process::Options that start the built application inside a test's own home folder.
 * Options are taken by value and returned changed, so the helpers chain, for example withHooks
 * (control, underUmask ("022", launch (home, args))). Other helpers prepend a setpriv or shell
 * prefix, wait for files and inspect what was left on disk.
 */
#include "tests/support/App.h"

#include <sys/stat.h>
#include <unistd.h>

namespace ovra::test
{

juce::File applicationFile()
{
    return juce::File (VANDREL_APP_PATH);
}

Process::Options launch (const juce::File& home, const juce::StringArray& arguments)
{
    Process::Options options;
    options.command.add (applicationFile().getFullPathName());
    options.command.addArray (arguments);
    options.environment["HOME"] = home.getFullPathName().toStdString();
    // Mapping DISPLAY and OVRA_WINDOW_CHECK to nullopt keeps them out of the child's environment,
    // so the child runs with no display.
    options.environment["DISPLAY"] = std::nullopt;
    options.environment["OVRA_WINDOW_CHECK"] = std::nullopt;
    // Relative paths the application opens land in the test's home, not the caller's folder.
    options.workingDirectory = home;
    return options;
}

juce::File settingsFile (const juce::File& home)
{
    return home.getChildFile ("SORVENT/OVRA VANDREL.settings");
}

juce::StringArray asNobody()
{
    const juce::StringArray command { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };

    // Only root can switch to uid 65534, so otherwise the empty prefix tells the caller to skip.
    if (::geteuid() != 0 || ! juce::File (command[0]).existsAsFile())
        return {};

    // Runs "test -x" on the application as nobody. For example, a build under a 0700 folder fails
    // the probe and yields an empty prefix.
    auto probe = command;
    probe.addArray ({ "/usr/bin/test", "-x", applicationFile().getFullPathName() });
    Process::Options options;
    options.command = probe;

    return run (options).exitCode == 0 ? command : juce::StringArray();
}

Process::Options runThrough (const juce::StringArray& prefix, Process::Options options)
{
    auto command = prefix;
    command.addArray (options.command);
    options.command = command;
    return options;
}

Process::Options withHooks (const juce::File& control, Process::Options options)
{
    options.environment["LD_PRELOAD"] = VANDREL_HOOKS_LIBRARY;
    options.environment["VANDREL_HOOKS_FOLDER"] = control.getFullPathName().toStdString();
    return options;
}

bool waitForFile (const juce::File& file, int milliseconds)
{
    // Polls every 20 ms. The final exists() still counts a file that appears just at the deadline.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! file.exists() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    return file.exists();
}

juce::StringArray temporaryFilesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".vandrel-*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    return names;
}

mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    // lstat reports a link's own mode. Masking with 07777 keeps the permission and setuid, setgid
    // and sticky bits and drops the type, so 0100644 becomes 0644.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (mode_t) (info.st_mode & 07777) : (mode_t) 0;
}

Process::Options underUmask (const char* umask, Process::Options options)
{
    // With sh -c, the first argument after the script becomes $0, so the application's path and
    // arguments are re-executed as "$0" "$@". exec makes the application replace the shell.
    return runThrough ({ "/bin/sh", "-c", "umask " + juce::String (umask) + "; exec \"$0\" \"$@\"" }, options);
}

} // namespace ovra::test
