#include "catalogue/Catalogue.h"

namespace ovra
{

namespace
{
    /** Where a format's bundles live, relative to the system root and to the home folder. */
    struct Format
    {
        const char* label;
        const char* folder;
        const char* suffix;
    };

    // The label order here is the order of every result.
    constexpr Format formats[] {
        { "APP",  "Applications",                   ".app" },
        { "VST3", "Library/Audio/Plug-Ins/VST3",       ".vst3" },
        { "AU",   "Library/Audio/Plug-Ins/Components", ".component" },
        { "CLAP", "Library/Audio/Plug-Ins/CLAP",       ".clap" },
    };

    bool counts (const juce::String& path)
    {
        // Both roots are full paths already and the folders and names hold no "." or ".." part, so the
        // joined path needs none of the clean-up that juce::File's constructor does on every path,
        // which costs more than the existence test itself.
        // exists() asks the operating system, which follows symbolic links: a dangling link is absent.
        return juce::File::createFileWithoutCheckingPath (path).exists();
    }
}

bool operator== (const State& a, const State& b)   { return a.parts == b.parts; }
bool operator!= (const State& a, const State& b)   { return ! (a == b); }

const std::vector<Product>& products()
{
    static const std::vector<Product> list {
        { "OVRA",          {} },
        { "OVRA ECHO",     {} },
        { "OVRA DRIFT",    {} },
        { "OVRA PRISM",    {} },
        { "OVRA TIDE",     {} },
        { "OVRA LANTERN",  {} },
        { "OVRA ANVIL",    {} },
        { "OVRA HARBOR",   {} },
        { "OVRA CHORUS",   { "OVRA CHORUS FX" } },
        { "OVRA GRAVEL",   {} },
        { "OVRA VELVET",   {} },
        { "OVRA COMPASS",  {} },
        { "OVRA EMBER",    {} },
        { "OVRA GLACIER",  {} },
        { "OVRA MERIDIAN", {} },
        { "OVRA PULSE",    {} },
        { "OVRA QUARTZ",   {} },
        { "OVRA RIPPLE",   {} },
        { "OVRA SHIMMER",  {} },
        { "OVRA TEMPEST",  {} },
        { "OVRA UMBRA",    {} },
        { "OVRA VERTEX",   {} },
        { "OVRA WHISPER",  {} },
        { "OVRA ZENITH",   {} },
        { "OVRA BELLOWS",  {} },
        { "OVRA CASCADE",  {} },
        { "OVRA DYNAMO",   {} },
        { "OVRA FURNACE",  {} },
        { "OVRA HALCYON",  {} },
        { "OVRA MONOLITH", {} },
        { "OVRA SPECTRUM", {} },
    };

    return list;
}

juce::StringArray installedParts (const Product& product, const juce::File& home)
{
    return installedParts (product, juce::File ("/"), home);
}

juce::StringArray installedParts (const Product& product, const juce::File& systemRoot, const juce::File& home)
{
    juce::StringArray names (product.name);
    names.addArray (product.aliases);

    juce::StringArray result;
    const auto systemPrefix = juce::File::addTrailingSeparator (systemRoot.getFullPathName());
    const auto userPrefix   = juce::File::addTrailingSeparator (home.getFullPathName());

    // Without a home folder the user-level folders are absent; an empty prefix would make them the
    // system's under another name.
    const auto hasHome = home != juce::File();

    for (const auto& format : formats)
    {
        for (const auto& name : names)
        {
            const auto bundle = format.folder + ("/" + name) + format.suffix;

            // Both candidates are always tested: the scan costs the same whatever is installed.
            const auto inSystem = counts (systemPrefix + bundle);
            const auto inUser   = hasHome && counts (userPrefix + bundle);

            if (inSystem || inUser)
                result.addIfNotAlreadyThere (format.label);
        }
    }

    return result;
}

State stateOf (const Product& product, const juce::File& home)
{
    State state;
    state.parts = installedParts (product, home);
    return state;
}

} // namespace ovra
