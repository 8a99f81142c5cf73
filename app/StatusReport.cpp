#include "app/StatusReport.h"

#include <cstdio>

namespace ovra
{

juce::String statusLine (const Product& product, const State& state)
{
    const auto formats = state.parts.isEmpty() ? juce::String ("-")
                                               : state.parts.joinIntoString (",");

    return product.name.paddedRight (' ', 16) + formats.paddedRight (' ', 18);
}

bool printStatus()
{
    for (const auto& product : products())
    {
        const auto line = statusLine (product, stateOf (product)) + "\n";

        if (std::fputs (line.toRawUTF8(), stdout) == EOF || std::fflush (stdout) == EOF)
            return false;
    }

    return true;
}

} // namespace ovra
