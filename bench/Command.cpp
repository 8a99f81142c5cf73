/*
 * Runs a prepared program as a child process: the constructor copies the arguments, and the
 * environment without DISPLAY, into owned strings and builds the null-ended pointer arrays once;
 * run() then spawns with fixed redirections and waits.
 */
#include "bench/Command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace ovra::bench
{

Command::Command (const juce::StringArray& arguments, const juce::String& standardOutput)
    : outputPath (standardOutput.toStdString())
{
    for (const auto& argument : arguments)
        argumentText.push_back (argument.toStdString());

    // Without DISPLAY the programs measured here talk to no X server, whatever this shell has.
    for (auto** entry = environ; *entry != nullptr; ++entry)
        if (! juce::String (*entry).startsWith ("DISPLAY="))
            environmentText.emplace_back (*entry);

    // Pointers are taken only after both string vectors are complete, since growing a vector may
    // move its strings, and with them the bytes of short strings.
    for (auto& text : argumentText)
        argv.push_back (text.data());

    for (auto& text : environmentText)
        envp.push_back (text.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);
}

int Command::run() const
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid = -1;
    // argv[0] is used as the path itself; posix_spawn does not search PATH.
    const auto spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
        return -1;

    int status = 0;

    if (waitpid (pid, &status, 0) != pid)
        return -1;

    // A child ended by a signal gives -1, as a failed spawn or wait does.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

juce::String applicationUnderTest()
{
    return juce::SystemStats::getEnvironmentVariable ("VANDREL_BENCH_APP", VANDREL_APP_PATH);
}

} // namespace ovra::bench
