/*
 * Lays out a system root and a home folder inside one temporary folder and puts bundle folders in
 * them. The layouts table maps each label to a folder under the root or home and to a suffix. For
 * example, ("Synth", "VST3", user) gives home/Library/Audio/Plug-Ins/VST3/Synth.vst3.
 */
#include "tests/support/Installation.h"

namespace ovra::test
{

namespace
{
    struct Layout { const char* label; const char* folder; const char* suffix; };

    constexpr Layout layouts[] {
        { "APP",  "Applications",                      ".app" },
        { "VST3", "Library/Audio/Plug-Ins/VST3",       ".vst3" },
        { "AU",   "Library/Audio/Plug-Ins/Components", ".component" },
        { "CLAP", "Library/Audio/Plug-Ins/CLAP",       ".clap" },
    };
}

Installation::Installation()
    : root (temp / "root"), homeFolder (temp / "home")
{
    // Both are made up front, so a scan finds existing, empty folders even when nothing is
    // installed.
    root.createDirectory();
    homeFolder.createDirectory();
}

juce::File Installation::bundlePath (const juce::String& baseName, const juce::String& label, Place place) const
{
    for (const auto& layout : layouts)
        if (label == layout.label)
            return (place == Place::system ? root : homeFolder).getChildFile (layout.folder)
                                                               .getChildFile (baseName + layout.suffix);

    // An unknown label stops debug builds; otherwise it yields an empty File.
    jassertfalse;
    return {};
}

juce::File Installation::install (const juce::String& baseName, const juce::String& label, Place place) const
{
    const auto bundle = bundlePath (baseName, label, place);
    // createDirectory also makes every missing parent, down from the root or home folder.
    bundle.getChildFile ("Contents").createDirectory();
    bundle.getChildFile ("Contents/Info.plist").replaceWithText ("<plist/>");
    return bundle;
}

void Installation::uninstall (const juce::String& baseName, const juce::String& label, Place place) const
{
    // Deletes the whole bundle folder and leaves its parent folders in place.
    bundlePath (baseName, label, place).deleteRecursively();
}

} // namespace ovra::test
