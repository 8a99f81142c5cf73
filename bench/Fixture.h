#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace ovra::bench
{

/** The make-believe computer that every benchmark measures on: one temporary folder holding a home
    folder in which all 31 products are installed, in one to four formats each, the alias "OVRA CHORUS
    FX" included, so that every product shows a row and the joined format texts vary. The system root
    stays the real "/", as in the application.

    Making one points HOME at its home folder and XDG_RUNTIME_DIR at a private folder of its own, for
    this process and every program it starts, so that nothing measured reads or writes the real user's
    files. The folder and everything in it go with the object.
*/
class Fixture
{
public:
    Fixture();
    ~Fixture();

    /** The home folder with the installed bundles. */
    const juce::File& home() const      { return homeFolder; }

    /** A folder for whatever else a benchmark writes (images, outputs, settings). */
    const juce::File& scratch() const   { return scratchFolder; }

    /** The number of bundles installed. */
    int bundles() const                 { return installed; }

    /** The 256 paths that a scan of the whole catalogue tests, in the order the scan tests them: per
        product, per format (APP, VST3, AU, CLAP), per base name, the system path and then the home
        path. Worked out here from the layout the README gives, not by the scan itself.
    */
    const std::vector<std::string>& candidates() const  { return paths; }

private:
    juce::File root, homeFolder, scratchFolder;
    std::vector<std::string> paths;
    int installed = 0;

    JUCE_DECLARE_NON_COPYABLE (Fixture)
};

} // namespace ovra::bench
