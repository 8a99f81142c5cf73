#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace ovra::test
{

/** What a mistake, a crash or another program could leave at the settings file's path, and what must be
    there after a normal start (window opened, then closed) has run on it; a snapshot leaves it all as
    it was. Neither may end with an assertion, whatever the case; a snapshot ends with exit code 0, and
    so does the normal start unless the skin that it stores cannot be written.
*/
struct HostileSettings
{
    const char* what;

    /** Puts the hostile thing in place under the home folder. */
    std::function<void (const juce::File& home)> prepare;

    /** The unreadable file's bytes are kept beside it, in "OVRA VANDREL.settings.unreadable". */
    bool keptAside;

    /** The window's width at a normal start with nothing installed, on a 1440 x 900 screen. */
    int windowWidth;

    /** The settings file's values afterwards, as settingsValues() gives them; nullptr: everything
        under ~/SORVENT is exactly as it was (the path was not a file the application could write).
    */
    const char* afterStart;

    /** What the normal start says on standard error as it closes, "HOME" standing for the home folder,
        when the skin it stores cannot be written (it then ends with exit code 1); nullptr: nothing.
    */
    const char* windowComplaint = nullptr;
};

/** The table: garbage, truncated XML, binary, text that begins as the framework's binary forms do, empty, a folder or a FIFO at the path, ~/SORVENT a file, and values
    of "skin" and "size" that are huge, negative, NaN, infinite or text, each beside another key,
    "keep", that must survive.
*/
const std::vector<HostileSettings>& hostileSettings();

/** The settings file's values under this home folder, "key=value" sorted by key and joined by "|";
    "(not XML)" when there is no settings file that parses.
*/
juce::String settingsValues (const juce::File& home);

/** What is at this path and everything under it: kinds, names, links' targets and regular files'
    bytes (nothing else is opened, so a FIFO does not block): to tell that nothing was changed.
*/
juce::String contentsOf (const juce::File& path);

/** contentsOf ~/SORVENT. */
juce::String sorventContents (const juce::File& home);

/** The settings file's bytes, empty when it is no regular file. */
juce::MemoryBlock settingsBytes (const juce::File& home);

/** Checks the settings after a run on this case, given the state before it. */
void expectSettingsAfter (const juce::File& home, const HostileSettings& hostile, const char* after,
                          const juce::String& contentsBefore, const juce::MemoryBlock& bytesBefore);

void PrintTo (const HostileSettings& c, std::ostream* os);

} // namespace ovra::test
