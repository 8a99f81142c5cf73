#pragma once

#include "tests/support/Process.h"

namespace ovra::test
{

/** The built application, as the user runs it. */
juce::File applicationFile();

/** Options that start the application with these arguments, with `home` as its home folder and no
    display, so that nothing it does can touch the real user's files or screen.
*/
Process::Options launch (const juce::File& home, const juce::StringArray& arguments);

/** The settings file that the application uses under this home folder. */
juce::File settingsFile (const juce::File& home);

} // namespace ovra::test
