#include "app/posix/Utf8.h"

#include <cstdint>

namespace ovra::utf8
{

bool isText (const char* bytes)
{
    if (bytes == nullptr)
        return false;

    const auto* byte = reinterpret_cast<const unsigned char*> (bytes);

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

} // namespace ovra::utf8
