#include "tests/support/App.h"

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
    options.environment["DISPLAY"] = std::nullopt;
    options.environment["OVRA_WINDOW_CHECK"] = std::nullopt;
    options.workingDirectory = home;
    return options;
}

juce::File settingsFile (const juce::File& home)
{
    return home.getChildFile ("SORVENT/OVRA VANDREL.settings");
}

} // namespace ovra::test
