#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace ovra::bench
{

/** A program run to its end as a whole process, made ready once so that each run costs only the
    process itself: posix_spawn, the program's own work, and waitpid.

    It inherits this process's environment less DISPLAY (HOME and the rest are the fixture's); its
    standard input and error are /dev/null, and its standard output goes to the file given.
*/
class Command
{
public:
    Command (const juce::StringArray& arguments, const juce::String& standardOutput = "/dev/null");

    /** Runs the program and waits for it; returns its exit code, or -1 when it did not exit normally. */
    int run() const;

private:
    std::vector<std::string> argumentText, environmentText;
    std::vector<char*> argv, envp;
    std::string outputPath;
};

/** The application that the process benchmarks run: the one built beside the benchmarks, or the one
    that VANDREL_BENCH_APP names, to measure another build the same way.
*/
juce::String applicationUnderTest();

} // namespace ovra::bench
