/*
 * Starts a program with fork and execve, with its standard output and error going to two pipes
 * whose read ends the parent keeps. pump collects whatever arrives on those pipes, and reap
 * records the exit once waitpid reports it. waitForExit, waitForOutput and stop alternate these
 * two steps under a deadline. The destructor kills a program that still runs, drains the pipes for
 * a bounded time, and turns any sanitizer report in the captured errors into a test failure.
 */
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ovra::test
{

namespace
{
    // Copies the current environment into a map sorted by name, dropping entries without '='. The
    // changes then apply: a value adds or replaces, nullopt removes. The result has one
    // "NAME=value" string per name, in name order.
    std::vector<std::string> environmentWith (const std::map<std::string, std::optional<std::string>>& changes)
    {
        std::map<std::string, std::string> merged;

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text (*entry);
            const auto equals = text.find ('=');

            if (equals != std::string::npos)
                merged[text.substr (0, equals)] = text.substr (equals + 1);
        }

        for (const auto& [name, value] : changes)
        {
            if (value.has_value())
                merged[name] = *value;
            else
                merged.erase (name);
        }

        std::vector<std::string> result;

        for (const auto& [name, value] : merged)
            result.push_back (name + "=" + value);

        return result;
    }

    std::uint32_t millisecondsNow()
    {
        return juce::Time::getMillisecondCounter();
    }
}

// The marks are tried in list order, so the first mark of the list found anywhere wins, not the
// earliest one in the text. The report starts at the beginning of the line that holds the mark.
// For "x", a newline, then "==7==ERROR: AddressSanitizer", the newline is at 1, so the text from
// index 2 on is returned. With no newline before the mark, lastIndexOfChar gives -1 and the whole
// text is returned.
juce::String sanitizerReportIn (const juce::String& errors)
{
    for (const auto* mark : { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "SUMMARY: UndefinedBehaviorSanitizer",
                              ": runtime error: " })
    {
        const auto at = errors.indexOf (mark);

        if (at >= 0)
            return errors.substring (errors.substring (0, at).lastIndexOfChar ('\n') + 1);
    }

    return {};
}

Process::Process (const Options& options)
    : command (options.command.joinIntoString (" "))
{
    int outFds[2], errFds[2];

    // If a pipe cannot be made, pid stays -1, so reap and stop do nothing and the destructor has
    // no process to kill.
    if (pipe (outFds) != 0 || pipe (errFds) != 0)
        return;

    const auto environment = environmentWith (options.environment);
    std::vector<char*> envp;

    for (const auto& entry : environment)
        envp.push_back (const_cast<char*> (entry.c_str()));

    envp.push_back (nullptr);

    std::vector<std::string> argStrings;

    for (const auto& arg : options.command)
        argStrings.push_back (arg.toStdString());

    std::vector<char*> argv;

    for (auto& arg : argStrings)
        argv.push_back (arg.data());

    argv.push_back (nullptr);

    const auto folder = options.workingDirectory.getFullPathName().toStdString();
    const auto stdoutPath = options.standardOutputPath.toStdString();

    pid = fork();

    // In the child, exit code 126 marks a failure to enter the folder or to open the output file,
    // and 127 marks a failed execve.
    if (pid == 0)
    {
        if (! folder.empty() && chdir (folder.c_str()) != 0)
            _exit (126);

        // With standardOutputPath set, the file is created or truncated and becomes stdout. The
        // pipe's write end is then closed unused, so the parent sees end of file on outPipe at
        // once.
        const auto outTarget = stdoutPath.empty() ? outFds[1] : open (stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (outTarget < 0)
            _exit (126);

        const auto nullInput = open ("/dev/null", O_RDONLY);
        dup2 (nullInput, 0);
        dup2 (outTarget, 1);
        dup2 (errFds[1], 2);

        // The pipe descriptors are closed only after dup2 has copied them onto 1 and 2. Otherwise
        // stray write ends in the child would keep the parent's reads from ever seeing end of
        // file.
        for (auto fd : { outFds[0], outFds[1], errFds[0], errFds[1] })
            close (fd);

        // These are closed after the dup2 calls so the chosen standard streams stay closed in the
        // program; closing them earlier would let dup2 reopen them.
        for (auto fd : options.closedStreams)
            close (fd);

        // An ignored signal stays ignored across execve; a handled one goes back to its default.
        for (auto signalNumber : options.ignoredSignals)
            ::signal (signalNumber, SIG_IGN);

        execve (argv[0], argv.data(), envp.data());
        _exit (127);
    }

    // The parent drops its write ends, so each pipe reaches end of file once every copy in the
    // child is closed.
    close (outFds[1]);
    close (errFds[1]);
    outPipe = outFds[0];
    errPipe = errFds[0];

    if (pid < 0)
    {
        close (outPipe);
        close (errPipe);
        outPipe = errPipe = -1;
        ended = true;
    }
}

Process::~Process()
{
    // stop waits up to 5000 ms for the end and then falls back to a blocking reap. The 200 slices
    // of at most 10 ms below bound the draining to about two seconds.
    if (! ended)
        stop (SIGKILL);

    // In the sanitized build the programs that the tests start are sanitized too, and a report of
    // theirs is a fault even where the test looks only at the output or the exit code. A report can
    // be long: read on to its end, for a bounded time.
    for (int slice = 0; slice < 200 && (outPipe >= 0 || errPipe >= 0); ++slice)
        pump (10);

    if (const auto report = sanitizerReportIn (juce::String::fromUTF8 (err.data(), (int) err.size())); report.isNotEmpty())
        ADD_FAILURE() << "a sanitizer report from " << command << ":\n" << report;

    for (auto fd : { outPipe, errPipe })
        if (fd >= 0)
            close (fd);
}

void Process::pump (int timeoutMilliseconds)
{
    pollfd fds[2];
    int count = 0;

    for (auto fd : { outPipe, errPipe })
        if (fd >= 0)
            fds[count++] = { fd, POLLIN, 0 };

    // With no pipe left, pump sleeps up to 10 ms instead of returning at once, so the polling
    // loops of the callers do not spin.
    if (count == 0)
    {
        if (timeoutMilliseconds > 0)
            juce::Thread::sleep (juce::jmin (timeoutMilliseconds, 10));

        return;
    }

    if (poll (fds, (nfds_t) count, timeoutMilliseconds) <= 0)
        return;

    for (int i = 0; i < count; ++i)
    {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;

        char buffer[4096];
        const auto got = read (fds[i].fd, buffer, sizeof (buffer));
        auto& target = fds[i].fd == outPipe ? out : err;

        if (got > 0)
        {
            target.append (buffer, (size_t) got);
        }
        else if (got == 0 || errno != EINTR)
        {
            // End of file, or any error but an interrupted read, closes the pipe and sets it to -1
            // so later polls skip it. EINTR leaves the pipe open for the next call.
            close (fds[i].fd);
            (fds[i].fd == outPipe ? outPipe : errPipe) = -1;
        }
    }
}

void Process::reap (bool block)
{
    if (ended || pid <= 0)
        return;

    int raw = 0;
    const auto result = waitpid (pid, &raw, block ? 0 : WNOHANG);

    if (result == pid)
    {
        ended = true;
        // A program ended by a signal gets status -1 and that signal's number. One that exited
        // gets its exit code and endedBySignal 0.
        status = WIFEXITED (raw) ? WEXITSTATUS (raw) : -1;
        endedBySignal = WIFSIGNALED (raw) ? WTERMSIG (raw) : 0;
    }
}

bool Process::isRunning()
{
    reap (false);
    return ! ended;
}

bool Process::waitForExit (int milliseconds)
{
    const auto deadline = millisecondsNow() + (std::uint32_t) milliseconds;

    for (;;)
    {
        pump (10);
        reap (false);

        // Once the program has ended, drain what is still in the pipes.
        if (ended && outPipe < 0 && errPipe < 0)
            return true;

        // At the deadline this reports whether the program ended, even if its pipes are still
        // open.
        if (millisecondsNow() >= deadline)
            return ended;
    }
}

bool Process::waitForOutput (const std::function<bool (const juce::String&)>& test, int milliseconds)
{
    const auto deadline = millisecondsNow() + (std::uint32_t) milliseconds;

    for (;;)
    {
        pump (10);

        if (test (juce::String::fromUTF8 (out.data(), (int) out.size())))
            return true;

        if (millisecondsNow() >= deadline || (! isRunning() && outPipe < 0))
            return test (juce::String::fromUTF8 (out.data(), (int) out.size()));
    }
}

juce::String Process::output()
{
    // pump (0) makes at most one non-blocking read of up to 4096 bytes per pipe, so more output
    // may still wait in the pipe.
    pump (0);
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::String Process::errors()
{
    pump (0);
    return juce::String::fromUTF8 (err.data(), (int) err.size());
}

void Process::stop (int signalNumber)
{
    if (ended || pid <= 0)
        return;

    kill (pid, signalNumber);

    if (! waitForExit (5000))
    {
        kill (pid, SIGKILL);
        reap (true);
    }
}

double cpuSecondsOf (pid_t pid)
{
    // The fields after the parenthesised program name start with the third; utime and stime are the
    // 14th and 15th.
    juce::StringArray fields;
    fields.addTokens (juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), " ", "");
    fields.removeEmptyStrings();

    // After the split, index 0 is field 3, so indexes 11 and 12 are fields 14 and 15. Their tick
    // sum is divided by the clock ticks per second; for example, 250 ticks at 100 per second give
    // 2.5.
    return (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) ::sysconf (_SC_CLK_TCK);
}

Outcome run (const Process::Options& options, int timeoutMilliseconds)
{
    Process process (options);

    Outcome outcome;

    if (process.waitForExit (timeoutMilliseconds))
        outcome.exitCode = process.exitCode();
    else
        process.stop (SIGKILL);

    outcome.output = process.output();
    outcome.errors = process.errors();
    return outcome;
}

} // namespace ovra::test
