// libFuzzer target for the command line: every input is a list of arguments, separated by zero bytes
// as in argv, and goes the way the application's arguments go (app/Main.cpp, then the framework, then
// app/CommandLine). Any crash, sanitizer report or framework assertion fails the run, and so does a
// broken promise of the decision:
//
// - an argument that is not UTF-8 text is found, and nothing else is done with the input: the
//   framework never sees it;
// - text reaches the framework unchanged, byte for byte and character for character, and the
//   framework's own joined command line (which the hand-over sends) is made without fault;
// - the mode follows the arguments: "--status" anywhere, else "--snapshot" anywhere, else the window;
// - the snapshot path is the argument after the first "--snapshot", exactly, so never longer than the
//   input; the other modes have none;
// - several instances are allowed exactly when an argument contains "--";
// - the same arguments give the same answer twice.
//
// Built and run by CTest in the sanitized tree (fuzz/CMakeLists.txt); fuzz/README.md says how to run it
// longer by hand.

#include "app/CommandLine.h"
#include "app/posix/Utf8.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace juce
{
    // What the framework's main keeps of argc and argv, for getCommandLineParameterArray (juce_core).
    extern const char* const* juce_argv;
    extern int juce_argc;
}

namespace
{
    [[noreturn]] void broken (const char* promise, const std::vector<std::string>& arguments)
    {
        std::fprintf (stderr, "\nBROKEN: %s\nwith %d argument(s):\n", promise, (int) arguments.size());

        for (const auto& argument : arguments)
        {
            std::fprintf (stderr, "  [");

            for (const auto c : argument)
                std::fprintf (stderr, (c >= 0x20 && c < 0x7f) ? "%c" : "\\x%02x", (unsigned char) c);

            std::fprintf (stderr, "]\n");
        }

        std::abort();
    }

    /** A framework assertion is a finding too. */
    class AssertionsAbort : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());

            if (message.startsWith ("JUCE Assertion failure"))
                std::abort();
        }
    };

    bool contains (const std::vector<std::string>& arguments, const std::string& wanted)
    {
        for (const auto& argument : arguments)
            if (argument == wanted)
                return true;

        return false;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never deleted: the framework may still log while the statics go, at exit.
    static auto* logger = new AssertionsAbort();
    juce::Logger::setCurrentLogger (logger);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The arguments, and argv as the system would give it: the program's name first.
    std::vector<std::string> arguments;

    if (size > 0)
    {
        arguments.emplace_back();

        for (std::size_t i = 0; i < size; ++i)
        {
            if (data[i] == 0)
                arguments.emplace_back();
            else
                arguments.back() += (char) data[i];
        }
    }

    std::vector<const char*> argv { "ovra-vandrel" };

    for (const auto& argument : arguments)
        argv.push_back (argument.c_str());

    argv.push_back (nullptr);
    const auto argc = (int) argv.size() - 1;

    // Text or not: what main() checks before the framework starts.
    const auto notText = ovra::cli::firstArgumentThatIsNotText (argc, argv.data());
    auto firstNotText = 0;

    for (int i = 1; i < argc && firstNotText == 0; ++i)
        if (! ovra::utf8::isText (argv[(std::size_t) i]))
            firstNotText = i;

    if (notText != firstNotText)
        broken ("firstArgumentThatIsNotText names the first argument that isText refuses", arguments);

    if (notText > 0)
        return 0;   // refused whole: the framework never sees these bytes

    // The framework's view of the arguments, as the application reads them.
    juce::juce_argv = argv.data();
    juce::juce_argc = argc;
    const auto given = juce::JUCEApplicationBase::getCommandLineParameterArray();

    if (given.size() != (int) arguments.size())
        broken ("the framework sees every argument", arguments);

    for (int i = 0; i < given.size(); ++i)
    {
        if (given[i].toStdString() != arguments[(std::size_t) i])
            broken ("text reaches the framework unchanged", arguments);

        // Stored bytes are not enough: the framework must read the same characters from them.
        if (juce::String (given[i].toUTF32()).toStdString() != arguments[(std::size_t) i])
            broken ("the framework reads text as the characters it holds", arguments);
    }

    // The line that the framework joins them into, which the hand-over sends.
    const auto joined = juce::JUCEApplicationBase::getCommandLineParameters();

    const auto choice = ovra::cli::choose (given);
    const auto several = ovra::cli::allowsSeveralInstances (given);

    // The mode follows the arguments.
    std::size_t snapshotAt = arguments.size();

    for (std::size_t i = 0; i < arguments.size() && snapshotAt == arguments.size(); ++i)
        if (arguments[i] == "--snapshot")
            snapshotAt = i;

    const auto expected = contains (arguments, "--status")  ? ovra::cli::Mode::status
                        : snapshotAt < arguments.size()     ? ovra::cli::Mode::snapshot
                                                            : ovra::cli::Mode::window;

    if (choice.mode != expected)
        broken ("the mode follows the arguments", arguments);

    const auto path = choice.snapshotPath.toStdString();

    if (path.size() > size)
        broken ("a snapshot path is never longer than the input", arguments);

    if (expected == ovra::cli::Mode::snapshot)
    {
        const auto wanted = snapshotAt + 1 < arguments.size() ? arguments[snapshotAt + 1] : std::string();

        if (path != wanted)
            broken ("the snapshot path is the argument after --snapshot, exactly", arguments);
    }
    else if (! path.empty())
    {
        broken ("only the snapshot mode has a path", arguments);
    }

    auto anyDashes = false;

    for (const auto& argument : arguments)
        anyDashes = anyDashes || argument.find ("--") != std::string::npos;

    if (several != anyDashes)
        broken ("several instances are allowed exactly when an argument contains --", arguments);

    if (joined.contains ("--") != anyDashes)
        broken ("the joined line holds -- exactly when an argument does", arguments);

    const auto again = ovra::cli::choose (given);

    if (again.mode != choice.mode || again.snapshotPath != choice.snapshotPath || ovra::cli::allowsSeveralInstances (given) != several)
        broken ("the same arguments give the same answer", arguments);

    return 0;
}
