#include "bench/Fixture.h"

#include "catalogue/Catalogue.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace ovra::bench
{

namespace
{
    struct Layout
    {
        const char* folder;
        const char* suffix;
    };

    // The scan's four formats in its order: APP, VST3, AU, CLAP.
    constexpr Layout layouts[] {
        { "Applications",                      ".app" },
        { "Library/Audio/Plug-Ins/VST3",       ".vst3" },
        { "Library/Audio/Plug-Ins/Components", ".component" },
        { "Library/Audio/Plug-Ins/CLAP",       ".clap" },
    };

    /** Which formats product i has: VST3 always, the others by turns, so that rows show one to four. */
    bool installs (size_t product, size_t format)
    {
        switch (format)
        {
            case 0:  return product % 2 == 0;
            case 1:  return true;
            case 2:  return product % 3 == 0;
            default: return product % 5 == 0;
        }
    }
}

Fixture::Fixture()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("vandrel-bench-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder");

    root = juce::File (pattern);
    homeFolder = root.getChildFile ("home");
    scratchFolder = root.getChildFile ("scratch");
    const auto runtime = root.getChildFile ("runtime");

    for (const auto& folder : { homeFolder, scratchFolder, runtime })
        folder.createDirectory();

    // The hand-over channel only opens in a folder that nobody else may enter.
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);

    ::setenv ("HOME", homeFolder.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

    const auto& list = products();

    for (size_t p = 0; p < list.size(); ++p)
    {
        juce::StringArray names (list[p].name);
        names.addArray (list[p].aliases);

        for (size_t f = 0; f < std::size (layouts); ++f)
        {
            for (int n = 0; n < names.size(); ++n)
            {
                const auto relative = juce::String (layouts[f].folder) + "/" + names[n] + layouts[f].suffix;
                const auto bundle = homeFolder.getChildFile (relative);

                paths.push_back ("/" + relative.toStdString());
                paths.push_back (bundle.getFullPathName().toStdString());

                // The alias gets a bundle of its own only as CLAP, where its product has none by name.
                const auto wanted = n == 0 ? installs (p, f) : f == 3 && ! installs (p, f);

                if (wanted)
                {
                    bundle.getChildFile ("Contents").createDirectory();
                    bundle.getChildFile ("Contents/Info.plist").replaceWithText ("<plist/>");
                    ++installed;
                }
            }
        }
    }
}

Fixture::~Fixture()
{
    std::error_code error;
    std::filesystem::remove_all (root.getFullPathName().toStdString(), error);
}

} // namespace ovra::bench
