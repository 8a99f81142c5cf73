#include "app/CommandLine.h"

#include <cstdint>

namespace ovra::cli
{

bool isText (const char* argument)
{
    if (argument == nullptr)
        return false;

    const auto* byte = reinterpret_cast<const unsigned char*> (argument);

    while (*byte != 0)
    {
        const auto lead = *byte++;

        if (lead < 0x80)
            continue;

        // The lead byte says how many continuation bytes follow, and the least value that needs them.
        int following = 0;
        std::uint32_t least = 0;

        if (lead >= 0xc2 && lead <= 0xdf)       { following = 1; least = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef)  { following = 2; least = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4)  { following = 3; least = 0x10000; }
        else                                    return false;   // a continuation byte, or a lead that UTF-8 no longer has

        auto value = (std::uint32_t) (lead & (0x3f >> following));

        // The terminating zero is no continuation byte, so this never reads past the end.
        for (int i = 0; i < following; ++i, ++byte)
        {
            if ((*byte & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (std::uint32_t) (*byte & 0x3f);
        }

        if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
    }

    return true;
}

int firstArgumentThatIsNotText (int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (! isText (argv[i]))
            return i;

    return 0;
}

Choice choose (const juce::StringArray& arguments)
{
    if (arguments.contains ("--status"))
        return { Mode::status, {} };

    const auto option = arguments.indexOf ("--snapshot");

    if (option >= 0)
        return { Mode::snapshot, arguments[option + 1] };

    return {};
}

bool allowsSeveralInstances (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
        if (argument.contains ("--"))
            return true;

    return false;
}

} // namespace ovra::cli
