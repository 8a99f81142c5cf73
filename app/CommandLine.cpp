/*
 * Reads the raw arguments: finds any that is not UTF-8, picks the run mode, and tells whether this
 * launch may run beside an open instance.
 */
#include "app/CommandLine.h"

#include "app/posix/Utf8.h"

namespace ovra::cli
{

int firstArgumentThatIsNotText (int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (! utf8::isText (argv[i]))
            return i;

    return 0;
}

Choice choose (const juce::StringArray& arguments)
{
    if (arguments.contains ("--status"))
        return { Mode::status, {} };

    const auto option = arguments.indexOf ("--snapshot");

    if (option >= 0)
        return { Mode::snapshot, arguments[option + 1] };

    return {};
}

bool allowsSeveralInstances (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
        if (argument.contains ("--"))
            return true;

    return false;
}

} // namespace ovra::cli
