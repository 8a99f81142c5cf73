#include "look/Legible.h"
#include "tests/support/Cases.h"

#include <gtest/gtest.h>

namespace
{
    struct ReachCase
    {
        const char* what;
        juce::uint32 foreground, background;
        float minimum;
        juce::uint32 expected;
    };

    void PrintTo (const ReachCase& c, std::ostream* os)     { *os << c.what; }

    const ReachCase cases[] {
        { "a minimum of 1 returns the foreground",              0xff123456, 0xff123456, 1.0f,  0xff123456 },
        { "a minimum below 1 returns it opaque",                0x40abcdef, 0xffffffff, 0.5f,  0xffabcdef },
        { "a translucent foreground that passes comes back opaque", 0x8077756b, 0xff000000, 3.0f, 0xff77756b },
        { "OVRA muted on the OVRA background lightens",         0xff77756b, 0xff1a1917, 5.0f,  0xff8f8a75 },
        { "SPACE muted on the SPACE background lightens",       0xff5f7a8f, 0xff05070b, 5.0f,  0xff5484aa },
        { "on a light ground it darkens",                       0xff77756b, 0xffffffff, 5.0f,  0xff726f5d },
        { "a grey stays grey: black on black",                  0xff000000, 0xff000000, 5.0f,  0xff7d7d7d },
        { "an unreachable minimum gives white on a dark ground", 0xff77756b, 0xff1a1917, 22.0f, 0xffffffff },
        { "an unreachable minimum gives black on a light ground", 0xff77756b, 0xffffffff, 22.0f, 0xff000000 },
    };

    class Reach : public ::testing::TestWithParam<ReachCase> {};
}

TEST_P (Reach, ReturnsTheFirstLegibleColour)
{
    const auto& c = GetParam();
    const auto result = ovra::legible::reach (juce::Colour (c.foreground), juce::Colour (c.background), c.minimum);

    EXPECT_EQ (result.toDisplayString (true), juce::Colour (c.expected).toDisplayString (true));
}

INSTANTIATE_TEST_SUITE_P (Cases, Reach, ::testing::ValuesIn (cases), ovra::test::ByIndex());

TEST (Legible, ContrastRatiosFollowWcag)
{
    const struct { juce::uint32 a, b; float ratio; } rows[] {
        { 0xff000000, 0xffffffff, 21.0f },
        { 0xff808080, 0xff808080, 1.0f },
        { 0xff77756b, 0xff1a1917, 3.80f },
        { 0xff5f7a8f, 0xff05070b, 4.48f },
        { 0xff77756b, 0xffffffff, 4.62f },
        { 0xff8f8a75, 0xff1a1917, 5.07f },
        { 0xff5484aa, 0xff05070b, 5.05f },
        { 0xff726f5d, 0xffffffff, 5.06f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (ovra::legible::contrast (juce::Colour (row.a), juce::Colour (row.b)), row.ratio, 0.005f)
            << juce::Colour (row.a).toDisplayString (true) << " on " << juce::Colour (row.b).toDisplayString (true);

    EXPECT_NEAR (ovra::legible::luminance (juce::Colour (0xff1a1917)), 0.0098f, 0.0001f);
}

TEST (Legible, AGroundOfLuminanceAtLeast018IsLightAndDarkens)
{
    // The two greys either side of the 0.18 boundary.
    const juce::Colour darkGround (0xff757575), lightGround (0xff767676);
    ASSERT_LT (ovra::legible::luminance (darkGround), 0.18f);
    ASSERT_GE (ovra::legible::luminance (lightGround), 0.18f);

    const juce::Colour foreground (0xff8a7f70);
    EXPECT_GT (ovra::legible::reach (foreground, darkGround, 5.0f).getLightness(), foreground.getLightness());
    EXPECT_LT (ovra::legible::reach (foreground, lightGround, 5.0f).getLightness(), foreground.getLightness());
}
