/*
 * Checks the list that ovra::products() returns and the equality of ovra::State, through their
 * public calls only. The list tests rely on fixed row positions: row 0 is the bare prefix, every
 * later row is that prefix, a blank and one capitalised word, and row 8 alone carries an alias.
 */
#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

namespace
{
    // True only when every character is one of the 26 capital letters, so digits, blanks and lower
    // case make it fail.
    bool isUpperCaseWord (const juce::String& word)
    {
        return word.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }
}

TEST (Catalogue, HoldsThirtyOneProductsOfTheFamilyNameForm)
{
    const auto& list = ovra::products();
    ASSERT_EQ (list.size(), 31u);

    EXPECT_EQ (list[0].name, "OVRA");

    juce::StringArray seen;

    // Starts at 1 because row 0 is the bare prefix, already checked above, and has no word after
    // it.
    for (size_t i = 1; i < list.size(); ++i)
    {
        const auto& name = list[i].name;
        SCOPED_TRACE (name.toStdString());

        ASSERT_TRUE (name.startsWith ("OVRA "));
        const auto word = name.fromFirstOccurrenceOf ("OVRA ", false, false);
        EXPECT_GE (word.length(), 4);
        EXPECT_LE (word.length(), 9);
        EXPECT_TRUE (isUpperCaseWord (word));
        EXPECT_FALSE (seen.contains (name)) << "names must be unique";
        seen.add (name);
    }
}

TEST (Catalogue, OnlyRowEightHasAnAliasAndItIsItsNameWithFX)
{
    const auto& list = ovra::products();

    for (size_t i = 0; i < list.size(); ++i)
    {
        if (i == 8)
            EXPECT_EQ (list[i].aliases, juce::StringArray (list[i].name + " FX"));
        else
            EXPECT_TRUE (list[i].aliases.isEmpty()) << "row " << i;
    }
}

TEST (Catalogue, EveryCallReturnsTheSameUnchangedVector)
{
    const auto& first = ovra::products();
    // The copy is taken before the second call, so any change that call made to the shared vector
    // would show up below as a difference.
    const auto copy = first;
    const auto& second = ovra::products();

    // The same address shows that one vector is shared, not built anew on each call.
    EXPECT_EQ (&first, &second);
    ASSERT_EQ (copy.size(), second.size());

    for (size_t i = 0; i < copy.size(); ++i)
    {
        EXPECT_EQ (copy[i].name, second[i].name);
        EXPECT_EQ (copy[i].aliases, second[i].aliases);
    }
}

TEST (State, EqualWhenTheSameLabelsStandInTheSameOrder)
{
    // Comparison is exact and order-sensitive: a different case, a different order or a shorter
    // list of the same labels all compare unequal.
    const auto state = [] (juce::StringArray parts) { return ovra::State { parts }; };

    EXPECT_EQ (state ({}), state ({}));
    EXPECT_EQ (state ({ "VST3", "AU" }), state ({ "VST3", "AU" }));
    EXPECT_NE (state ({ "VST3", "AU" }), state ({ "AU", "VST3" }));
    EXPECT_NE (state ({ "VST3" }), state ({ "VST3", "AU" }));
    EXPECT_NE (state ({ "vst3" }), state ({ "VST3" }));
}
