#include "app/SnapshotExport.h"

#include "app/MainComponent.h"
#include "app/PngFile.h"
#include "app/StoredSettings.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace ovra::snapshot
{

namespace
{
    bool printLine (std::FILE* stream, const juce::String& line)
    {
        return std::fputs ((line + "\n").toRawUTF8(), stream) != EOF && std::fflush (stream) != EOF;
    }

    void complain (const juce::String& what)
    {
        printLine (stderr, "ovra-vandrel: " + what);
    }

    /** A fresh main component in this skin, as the window would show it, at twice its logical size.
        The component takes its skin from the settings, and lives only as long as the rendering.
    */
    juce::Image render (juce::PropertiesFile& settings, Skin skin)
    {
        settings.setValue ("skin", (int) skin);
        MainComponent component (settings);
        return component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);
    }

    juce::File ovraFile (const juce::File& first)
    {
        return first.getSiblingFile (first.getFileNameWithoutExtension() + "-ovra.png");
    }
}

int run (const juce::String& pathText, const juce::PropertiesFile::Options& settingsOptions)
{
    if (pathText.isEmpty())
    {
        complain ("--snapshot needs a path: the PNG file to write, as in --snapshot shots/vandrel.png");
        return 1;
    }

    const auto first = juce::File::getCurrentWorkingDirectory().getChildFile (pathText);

    // A trailing "/" asks for a folder even when none is there yet: writing a file of that name
    // instead would surprise.
    if (first.isDirectory() || pathText.endsWithChar ('/'))
    {
        complain (first.getFullPathName() + " names a folder, not a file to write the image to");
        return 1;
    }

    // The images need no display. Finding no DISPLAY, the framework would still try ":0" and tie the
    // run to whatever X server answers there, one that goes away taking the process with it; a name
    // that no display can have keeps every display out of the export.
    ::setenv ("DISPLAY", "none", 1);

    const auto settingsObject = stored::open (settingsOptions);
    auto& settings = *settingsObject;

    // Stored back as the integer it was; "1" when there was none.
    const auto savedSkin = stored::skinText (settings);
    auto exitCode = 0;

    const std::pair<Skin, juce::File> targets[] { { Skin::space, first },
                                                  { Skin::ovra,  ovraFile (first) } };

    for (const auto& [skin, file] : targets)
    {
        const auto written = writePng (render (settings, skin), file);

        if (written.failed())
        {
            complain ("cannot write " + file.getFullPathName() + ": " + written.getErrorMessage());
            exitCode = 1;
        }
        else if (! printLine (stdout, file.getFullPathName()))
        {
            complain ("cannot write the path of " + file.getFullPathName() + " to standard output");
            exitCode = 1;
        }
    }

    // Written to the file when the settings object goes, as the last thing the export does.
    settings.setValue ("skin", savedSkin);
    return exitCode;
}

} // namespace ovra::snapshot
