#pragma once

#include <juce_core/juce_core.h>

namespace ovra::test
{

/** A fresh, empty folder for one test, of its own even among tests that run side by side, deleted
    with everything in it when the test ends.
*/
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& path() const                              { return folder; }
    juce::File operator/ (const juce::String& relative) const   { return folder.getChildFile (relative); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

} // namespace ovra::test
