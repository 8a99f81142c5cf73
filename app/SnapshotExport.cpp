#include "app/SnapshotExport.h"

#include "app/CommandLine.h"
#include "app/Home.h"
#include "app/MainComponent.h"
#include "app/PngFile.h"
#include "app/StandardStreams.h"
#include "app/StoredSettings.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <optional>
#include <utility>
#include <vector>

namespace ovra::snapshot
{

namespace
{
    void complain (const juce::String& what)
    {
        std::fputs (("ovra-vandrel: " + what + "\n").toRawUTF8(), stderr);
        std::fflush (stderr);
    }

    /** A fresh, transparent image of this size, whose memory the kernel backs with huge pages where it
        can. The first paint touches all of its 20 MB: in 4 KiB pages that is some 5,000 page faults,
        which on a virtual machine cost more than the paint itself; in 2 MiB pages, a dozen.
    */
    juce::Image freshImage (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);

        // The pixels are still untouched: the framework takes a block this large straight from mmap.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto page = (std::uintptr_t) ::sysconf (_SC_PAGESIZE);
        const auto first = ((std::uintptr_t) pixels.data + page - 1) / page * page;
        const auto end = ((std::uintptr_t) pixels.data + (std::uintptr_t) (pixels.lineStride * height)) / page * page;

        // Only advice: where huge pages are switched off this does nothing, and the image is the same.
        if (end > first)
            ::madvise ((void*) first, end - first, MADV_HUGEPAGE);

        return image;
    }

    /** Paints a fresh main component in this skin, as the window would show it, at twice its logical
        size into `image`: what createComponentSnapshot does, but into one image that both skins share
        while they are the same size, so that only the first skin pays for fresh memory.
        The component takes its skin from the settings, and lives only as long as the rendering.
    */
    void render (juce::PropertiesFile& settings, Skin skin, juce::Image& image)
    {
        settings.setValue ("skin", (int) skin);
        MainComponent component (settings);

        const auto width = 2 * component.getWidth(), height = 2 * component.getHeight();

        // Transparent to start with, as a snapshot of a component that is not opaque is.
        if (image.getWidth() == width && image.getHeight() == height)
            image.clear (image.getBounds());
        else
            image = freshImage (width, height);

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        component.paintEntireComponent (g, true);
    }

    /** A path resolved to a file, or why it could not be. */
    struct Resolved
    {
        std::optional<juce::File> file;
        juce::String problem;
    };

    /** The working folder, when its name is text that the framework can read. */
    std::optional<juce::File> workingFolder()
    {
        std::vector<char> buffer (4096);

        while (::getcwd (buffer.data(), buffer.size()) == nullptr)
        {
            if (errno != ERANGE)
                return {};

            buffer.resize (buffer.size() * 2);
        }

        if (! cli::isText (buffer.data()))
            return {};

        return juce::File (juce::CharPointer_UTF8 (buffer.data()));
    }

    /** The file that the path names. Only "~" alone and "~/" at the start stand for the home folder; any
        other path that does not start with "/" is relative to the working folder, "~draft.png" and
        "~someone/x.png" included (the framework would look for a user "draft.png"). The "./" in front
        makes the framework take such a name as it stands.
    */
    Resolved resolve (const juce::String& pathText)
    {
        if (pathText == "~" || pathText.startsWith ("~/"))
        {
            const auto home = home::folder();

            if (home == juce::File())
                return { {}, "there is no home folder for " + pathText.quoted() + " to be in" };

            return { home.getChildFile ("./" + pathText.substring (2)), {} };
        }

        if (pathText.startsWithChar ('/'))
            return { juce::File (pathText), {} };

        if (const auto folder = workingFolder())
            return { folder->getChildFile ("./" + pathText), {} };

        return { {}, "the working folder's name is not UTF-8 text (or the folder is gone), so the relative path "
                     + pathText.quoted() + " cannot be resolved; it wrote nothing" };
    }

    juce::File ovraFile (const juce::File& first)
    {
        // "./" as in resolve(): a name such as "~draft-ovra.png" is a file beside the first, not a user's folder.
        return first.getParentDirectory().getChildFile ("./" + first.getFileNameWithoutExtension() + "-ovra.png");
    }
}

int run (const juce::String& pathText, const juce::PropertiesFile::Options& settingsOptions)
{
    if (pathText.isEmpty())
    {
        complain ("--snapshot needs a path: the PNG file to write, as in --snapshot shots/vandrel.png");
        return 1;
    }

    const auto target = resolve (pathText);

    if (! target.file.has_value())
    {
        complain (target.problem);
        return 1;
    }

    const auto first = *target.file;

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

    juce::Image image;

    for (const auto& [skin, file] : targets)
    {
        render (settings, skin, image);
        const auto written = writePng (image, file);

        if (written.failed())
        {
            complain ("cannot write " + file.getFullPathName() + ": " + written.getErrorMessage());
            exitCode = 1;
        }
        else if (! streams::printLine (file.getFullPathName()))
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
