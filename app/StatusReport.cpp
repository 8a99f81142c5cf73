/*
 * Builds the whole status report in memory, one padded line per catalogue product with its freshly
 * scanned state, and hands it to a single write.
 */
#include "app/StatusReport.h"

#include "app/posix/Home.h"
#include "app/posix/StandardStreams.h"

namespace ovra
{

juce::String statusLine (const Product& product, const State& state)
{
    const auto formats = state.parts.isEmpty() ? juce::String ("-")
                                               : state.parts.joinIntoString (",");

    // paddedRight only adds blanks, so a name longer than 16 characters stays whole and pushes its
    // formats to the right.
    return product.name.paddedRight (' ', 16) + formats.paddedRight (' ', 18);
}

bool printStatus()
{
    juce::String report;

    for (const auto& product : products())
        report << statusLine (product, stateOf (product, home::folder())) << "\n";

    return streams::print (report);
}

} // namespace ovra
