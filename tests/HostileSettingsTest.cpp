#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/HostileSettings.h"
#include "tests/support/Installation.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

using ovra::test::HostileSettings;

// The same table runs for a normal start in WindowTest.cpp, which needs a display.
namespace
{
    class SnapshotWithHostileSettings : public ::testing::TestWithParam<HostileSettings> {};
}

TEST_P (SnapshotWithHostileSettings, WritesBothImagesAndKeepsEveryOtherKey)
{
    const auto& c = GetParam();
    ovra::test::Installation installation;
    const auto& home = installation.home();
    c.prepare (home);

    const auto contentsBefore = ovra::test::sorventContents (home);
    const auto bytesBefore = ovra::test::settingsBytes (home);

    const auto outcome = ovra::test::run (ovra::test::launch (home, { "--snapshot", "v.png" }));

    EXPECT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");
    EXPECT_EQ (outcome.output, home.getChildFile ("v.png").getFullPathName() + "\n"
                             + home.getChildFile ("v-ovra.png").getFullPathName() + "\n");

    for (auto* name : { "v.png", "v-ovra.png" })
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (home.getChildFile (name)).getWidth(), 1840) << name;

    ovra::test::expectSettingsAfter (home, c, c.afterSnapshot, contentsBefore, bytesBefore);
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotWithHostileSettings, ::testing::ValuesIn (ovra::test::hostileSettings()),
                          ovra::test::ByIndex());
