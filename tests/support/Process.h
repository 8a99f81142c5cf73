#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ovra::test
{

/** A program started by a test, with its own environment, working folder and captured output.

    The destructor kills the program if it still runs and reaps it, so no test leaves a process behind.
*/
class Process
{
public:
    struct Options
    {
        juce::StringArray command;                                          // program path, then its arguments
        std::map<std::string, std::optional<std::string>> environment;      // overrides: a value sets, nullopt unsets
        juce::File workingDirectory;                                        // none: the test's own
        juce::String standardOutputPath;                                    // a file to write stdout to instead of capturing it
        std::vector<int> closedStreams;                                     // of 0, 1 and 2, those the program starts without
        std::vector<int> ignoredSignals;                                    // started with these ignored, as nohup or a shell's background job does
    };

    explicit Process (const Options& options);
    ~Process();

    /** Waits for the program to end; false if it still runs after the time given. */
    bool waitForExit (int milliseconds);

    /** Waits until the captured standard output satisfies the test; false after the time given. */
    bool waitForOutput (const std::function<bool (const juce::String&)>& test, int milliseconds);

    bool isRunning();
    int exitCode() const        { return status; }      // valid once the program has ended; -1 when it was killed
    int endingSignal() const    { return endedBySignal; }     // the signal that ended the program; 0 when it exited or still runs
    pid_t processId() const     { return pid; }

    juce::String output();
    juce::String errors();

    /** Sends a signal and waits for the end. */
    void stop (int signalNumber = 15);

private:
    void pump (int timeoutMilliseconds);
    void reap (bool block);

    juce::String command;
    pid_t pid = -1;
    int status = -1;
    int endedBySignal = 0;
    bool ended = false;
    int outPipe = -1, errPipe = -1;
    std::string out, err;

    JUCE_DECLARE_NON_COPYABLE (Process)
};

/** The part of a program's standard error from the first line of a sanitizer's report on (AddressSanitizer,
    LeakSanitizer or UndefinedBehaviorSanitizer), or nothing when there is none.
*/
juce::String sanitizerReportIn (const juce::String& errors);

/** The CPU time that a running process has used so far, all its threads, in its own code and the kernel's. */
double cpuSecondsOf (pid_t pid);

/** Runs a program to its end, bounded in time; the result's exitCode is -1 when it had to be killed. */
struct Outcome
{
    int exitCode = -1;
    juce::String output, errors;
};

Outcome run (const Process::Options& options, int timeoutMilliseconds = 20000);

} // namespace ovra::test
