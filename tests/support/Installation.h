#pragma once

#include "tests/support/TempFolder.h"

namespace ovra::test
{

/** A make-believe computer for the scan: a system root and a home folder inside one temporary folder,
    where tests put bundles, plain files and links by format label.
*/
class Installation
{
public:
    enum class Place { system, user };

    Installation();

    const juce::File& systemRoot() const    { return root; }
    const juce::File& home() const          { return homeFolder; }

    /** The path at which the scan looks for `baseName` in the format with this label. */
    juce::File bundlePath (const juce::String& baseName, const juce::String& label, Place place) const;

    /** Makes a bundle folder (with a file inside, as real bundles have) and returns its path. */
    juce::File install (const juce::String& baseName, const juce::String& label, Place place = Place::user) const;

    /** Removes what install put there. */
    void uninstall (const juce::String& baseName, const juce::String& label, Place place = Place::user) const;

private:
    TempFolder temp;
    juce::File root, homeFolder;
};

} // namespace ovra::test
