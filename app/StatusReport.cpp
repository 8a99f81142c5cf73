#include "app/StatusReport.h"

#include "app/StandardStreams.h"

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
        if (! streams::printLine (statusLine (product, stateOf (product))))
            return false;

    return true;
}

} // namespace ovra
