#pragma once

#include "catalogue/Catalogue.h"

namespace ovra
{

/** One line of the status report, without its line feed: the product's name padded with blanks to
    16 characters, then its installed formats joined by "," (or "-" when there are none) padded to 18.
*/
juce::String statusLine (const Product& product, const State& state);

/** Prints one line per catalogue product on standard output, in catalogue order, scanning each product
    afresh: the whole report in one write (ovra::streams::print), which a pipe takes at once, so that a
    reader that stops after the first line (`| head -1`) has had every line by then.

    Returns false when standard output refuses the report, or when it was closed at start
    (ovra::streams); the caller reports it.
*/
bool printStatus();

} // namespace ovra
