#include "app/CommandLine.h"

namespace ovra::cli
{

Choice choose (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " \n\r\t", "\"");

    if (tokens.contains ("--status"))
        return { Mode::status, {} };

    const auto option = tokens.indexOf ("--snapshot");

    if (option >= 0)
        return { Mode::snapshot, tokens[option + 1].unquoted() };

    return {};
}

bool allowsSeveralInstances (const juce::String& commandLine)
{
    return commandLine.contains ("--");
}

} // namespace ovra::cli
