/*
 * Tests the global skin and its two palettes. The process starts in the space skin, whose palette
 * glows. Every palette colour has an exact, opaque value. Any Skin value other than 1 looks up the
 * ovra palette. currentSkin() returns an assignable reference, and a palette reference taken
 * before an assignment still shows the former skin's colours.
 */
#include "look/Skin.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

using ovra::Skin;

TEST (Skin, StartsAsSpaceWhosePaletteGlows)
{
    // Each test runs in a process of its own, so this is the value the process starts with.
    EXPECT_EQ (ovra::currentSkin(), Skin::space);
    EXPECT_TRUE (ovra::getPalette (ovra::currentSkin()).glow);
}

TEST (Skin, ThePalettesHoldTheirColours)
{
    // Pairs each field's name with a pointer to that Palette member, so one loop can check the
    // same field in both palettes.
    struct Row { const char* field; juce::Colour ovra::Palette::* member; juce::uint32 ovraValue, spaceValue; };

    const Row rows[] {
        { "background", &ovra::Palette::background, 0xff1a1917, 0xff05070b },
        { "surface",    &ovra::Palette::surface,    0xff201f1c, 0xff0a0e15 },
        { "line",       &ovra::Palette::line,       0xff2c2b27, 0xff1b2b38 },
        { "inset",      &ovra::Palette::inset,      0xff131211, 0xff03050a },
        { "raised",     &ovra::Palette::raised,     0xff242320, 0xff0f1620 },
        { "edge",       &ovra::Palette::edge,       0xff504f49, 0xff2a3c4e },
        { "track",      &ovra::Palette::track,      0xff3a3934, 0xff1a2633 },
        { "muted",      &ovra::Palette::muted,      0xff77756b, 0xff5f7a8f },
        { "text",       &ovra::Palette::text,       0xffefeee9, 0xffdcf4ff },
        { "accent",     &ovra::Palette::accent,     0xffe55c2b, 0xff3ee6ff },
        { "acid",       &ovra::Palette::acid,       0xffc8db45, 0xffb06cff },
    };

    const auto& ovraPalette = ovra::getPalette (Skin::ovra);
    const auto& spacePalette = ovra::getPalette (Skin::space);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.field);
        // `.*` reads the member named by the row out of each palette.
        EXPECT_EQ ((ovraPalette.*row.member).getARGB(), row.ovraValue);
        EXPECT_EQ ((spacePalette.*row.member).getARGB(), row.spaceValue);
        EXPECT_TRUE ((ovraPalette.*row.member).isOpaque());
        EXPECT_TRUE ((spacePalette.*row.member).isOpaque());
    }

    EXPECT_FALSE (ovraPalette.glow);
    EXPECT_TRUE (spacePalette.glow);
}

TEST (Skin, EveryValueButSpaceLooksUpTheOvraPalette)
{
    const auto& ovraPalette = ovra::getPalette (Skin::ovra);

    // Out-of-range values, and 0, all return the very same object as the ovra palette; the address
    // comparison shows it is not a copy.
    for (const int value : { 0, 2, -1, 1000 })
        EXPECT_EQ (&ovra::getPalette ((Skin) value), &ovraPalette) << value;

    // Only value 1, which the test's name ties to space, gets a palette of its own.
    EXPECT_NE (&ovra::getPalette ((Skin) 1), &ovraPalette);
}

TEST (Skin, AReferenceTakenBeforeASkinChangeKeepsTheFormerPalette)
{
    ovra::test::UseSkin space (Skin::space);
    const auto& before = ovra::currentPalette();

    // Assigns through the reference that currentSkin() returns.
    ovra::currentSkin() = Skin::ovra;

    // The earlier reference still shows space's glow and accent, while a fresh currentPalette()
    // call reflects the ovra skin.
    EXPECT_TRUE (before.glow);
    EXPECT_EQ (before.accent.getARGB(), 0xff3ee6ffu);
    EXPECT_FALSE (ovra::currentPalette().glow);
}
