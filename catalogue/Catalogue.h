#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ovra
{

/** One product of the suite.

    `name` is the display name and also the first base name under which the product's bundles are
    looked for on disk, blanks included; `aliases` are further base names looked for after it.
*/
struct Product
{
    juce::String name;
    juce::StringArray aliases;
};

/** What is known about one product's installation: its installed format labels, a subset of
    "APP", "VST3", "AU" and "CLAP" in that order. Empty means not installed.
*/
struct State
{
    juce::StringArray parts;
};

/** Two states are equal when they hold the same labels in the same order (case-sensitive). */
bool operator== (const State& a, const State& b);
bool operator!= (const State& a, const State& b);

/** The suite's 31 products in display order. A product's identity is its index here. Built on the
    first call; every call returns the same, unchanging vector.
*/
const std::vector<Product>& products();

/** Looks for the product's bundles, by name, in the system's application and plug-in folders and in
    the same folders under the user's home folder `home` (juce::File() for none: the user-level
    folders then count as absent), and returns the labels of the formats found.
    Only tests paths for existence: it lists no folder, opens nothing and keeps nothing between calls.
*/
juce::StringArray installedParts (const Product& product, const juce::File& home);

/** The same scan with the system root given as well: `systemRoot` stands for "/". The overload above
    passes the real one; tests pass folders of their own.
*/
juce::StringArray installedParts (const Product& product, const juce::File& systemRoot, const juce::File& home);

/** The product's state, from a fresh scan with this home folder (juce::File() for none). */
State stateOf (const Product& product, const juce::File& home);

} // namespace ovra
