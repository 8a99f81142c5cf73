#include "app/SnapshotExport.h"

#include "app/MainComponent.h"
#include "app/PngFile.h"
#include "app/posix/Home.h"
#include "app/posix/StandardStreams.h"
#include "app/posix/Utf8.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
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

    /** The working folder as the system names it, when that name is text that the framework can read. */
    std::optional<juce::String> workingFolder()
    {
        std::vector<char> buffer (4096);

        while (::getcwd (buffer.data(), buffer.size()) == nullptr)
        {
            if (errno != ERANGE)
                return {};

            buffer.resize (buffer.size() * 2);
        }

        if (! utf8::isText (buffer.data()))
            return {};

        return juce::String (juce::CharPointer_UTF8 (buffer.data()));
    }

    /** What the system makes of a path, or why it makes nothing of it: its real path, or errno. */
    struct Real
    {
        juce::String path;
        int error = 0;
        bool isText = true;
    };

    Real realPathOf (const juce::String& path)
    {
        char* real = ::realpath (path.toRawUTF8(), nullptr);

        if (real == nullptr)
            return { {}, errno };

        const std::unique_ptr<char, decltype (&std::free)> owned (real, &std::free);

        if (! utf8::isText (real))
            return { {}, 0, false };

        return { juce::String (juce::CharPointer_UTF8 (real)) };
    }

    /** The path made absolute as text, nothing struck out: "latest/../v.png" must stay the file that
        the system finds through the link "latest", not become "v.png" in the working folder as a
        cleaning of the text would have it. Only "~" alone and "~/" at the start stand for the home
        folder; any other path that does not start with "/" is relative to the working folder,
        "~draft.png" and "~someone/x.png" included.
    */
    std::optional<juce::String> absolute (const juce::String& pathText, juce::String& problem)
    {
        if (pathText == "~" || pathText.startsWith ("~/"))
        {
            const auto home = home::folder();

            if (home == juce::File())
            {
                problem = "there is no home folder for " + pathText.quoted() + " to be in";
                return {};
            }

            return home.getFullPathName() + pathText.substring (1);
        }

        if (pathText.startsWithChar ('/'))
            return pathText;

        if (const auto folder = workingFolder())
            return (*folder == "/" ? juce::String() : *folder) + "/" + pathText;

        problem = "the working folder's name is not UTF-8 text (or the folder is gone), so the relative path "
                  + pathText.quoted() + " cannot be resolved; it wrote nothing";
        return {};
    }

    /** The name without its last extension, as juce::File has it, then "-ovra.png". */
    juce::String ovraName (const juce::String& name)
    {
        const auto lastDot = name.lastIndexOfChar ('.');
        return (lastDot > 0 ? name.substring (0, lastDot) : name) + "-ovra.png";
    }

    bool isFolder (const juce::String& path)
    {
        struct stat info {};
        return ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
    }

    /** The two files, or why there are none: a refusal of the whole export (`problem`), or a folder
        that the system cannot find (`folderError`), which makes both files fail under their paths as
        given.
    */
    struct Targets
    {
        juce::String first, second;     // full paths: real when `folderError` is 0, else as given
        int folderError = 0;
        juce::String problem;
    };

    /** Resolves the path as the system does: its folder part through realpath, links and ".." in the
        order in which the system meets them, then the name as it stands. The printed paths are those
        real ones.
    */
    Targets resolve (const juce::String& pathText)
    {
        Targets targets;
        const auto text = absolute (pathText, targets.problem);

        if (! text.has_value())
            return targets;

        const auto lastSlash = text->lastIndexOfChar ('/');
        const auto folderText = lastSlash == 0 ? juce::String ("/") : text->substring (0, lastSlash);
        const auto name = text->substring (lastSlash + 1);

        // "", "." and "..": the path itself names a folder, whatever is there.
        if (name.isEmpty() || name == "." || name == "..")
        {
            const auto real = realPathOf (*text);

            if (real.path.isNotEmpty())
                targets.problem = real.path + " names a folder, not a file to write the image to";
            else if (name.isEmpty())
                targets.problem = *text + " ends in \"/\", so it names a folder, not a file to write the image to, "
                                  "and there is no such folder; it wrote nothing";
            else
                targets.problem = *text + " names a folder, not a file to write the image to, and there is no such folder; it wrote nothing";

            return targets;
        }

        const auto folder = realPathOf (folderText);

        if (! folder.isText)
        {
            targets.problem = "the folder of " + text->quoted() + " is, as the system finds it, a path that is not UTF-8 text, "
                              "which the program cannot write to; it wrote nothing";
            return targets;
        }

        if (folder.error != 0)
        {
            targets.first = *text;
            targets.second = folderText.trimCharactersAtEnd ("/") + "/" + ovraName (name);
            targets.folderError = folder.error;
            return targets;
        }

        // "./" in front: the framework takes a name such as "~draft.png" as it stands, not as a user's folder.
        const juce::File realFolder (folder.path);
        targets.first = realFolder.getChildFile ("./" + name).getFullPathName();
        targets.second = realFolder.getChildFile ("./" + ovraName (name)).getFullPathName();

        if (isFolder (targets.first))
            targets.problem = targets.first + " names a folder, not a file to write the image to";

        return targets;
    }
}

int run (const juce::String& pathText)
{
    if (pathText.isEmpty())
    {
        complain ("--snapshot needs a path: the PNG file to write, as in --snapshot shots/vandrel.png");
        return 1;
    }

    const auto targets = resolve (pathText);

    if (targets.problem.isNotEmpty())
    {
        complain (targets.problem);
        return 1;
    }

    if (targets.folderError != 0)
    {
        for (const auto& path : { targets.first, targets.second })
            complain ("cannot write " + path + ": " + juce::String (std::strerror (targets.folderError)));

        return 1;
    }

    // The images need no display. Finding no DISPLAY, the framework would still try ":0" and tie the
    // run to whatever X server answers there, one that goes away taking the process with it; a name
    // that no display can have keeps every display out of the export.
    ::setenv ("DISPLAY", "none", 1);

    // Settings of the export's own, held in memory only: the skin it sets for each image is no choice
    // of the user's, and the stored file belongs to the window, which may be saving it meanwhile.
    juce::PropertiesFile::Options inMemory;
    inMemory.doNotSave = true;
    inMemory.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (juce::File(), inMemory);

    auto exitCode = 0;

    const std::pair<Skin, juce::File> files[] { { Skin::space, juce::File (targets.first) },
                                                { Skin::ovra,  juce::File (targets.second) } };

    juce::Image image;

    for (const auto& [skin, file] : files)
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

    return exitCode;
}

} // namespace ovra::snapshot
