#pragma once

#include "catalogue/Catalogue.h"

namespace ovra
{

/** One line of the status report, without its line feed: the product's name padded with blanks to
    16 characters, then its installed formats joined by "," (or "-" when there are none) padded to 18.
*/
juce::String statusLine (const Product& product, const State& state);

/** Prints one line per catalogue product on standard output, in catalogue order, scanning each product
    afresh and flushing after every line so that the lines appear while the scan runs.

    Returns false as soon as standard output refuses a line, or at once when it was closed at start
    (ovra::streams); the caller reports it.
*/
bool printStatus();

} // namespace ovra
