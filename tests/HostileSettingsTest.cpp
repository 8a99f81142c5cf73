#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/HostileSettings.h"
#include "tests/support/Installation.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using ovra::test::HostileSettings;

// The same table runs for a normal start in WindowTest.cpp, which needs a display.
namespace
{
    class SnapshotWithHostileSettings : public ::testing::TestWithParam<HostileSettings> {};
}

TEST_P (SnapshotWithHostileSettings, WritesBothImagesAndLeavesTheSettingsAsTheyWere)
{
    const auto& c = GetParam();
    ovra::test::Installation installation;
    const auto& home = installation.home();
    c.prepare (home);

    const auto contentsBefore = ovra::test::sorventContents (home);

    const auto outcome = ovra::test::run (ovra::test::launch (home, { "--snapshot", "v.png" }));

    EXPECT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");
    EXPECT_EQ (outcome.output, home.getChildFile ("v.png").getFullPathName() + "\n"
                             + home.getChildFile ("v-ovra.png").getFullPathName() + "\n");

    for (auto* name : { "v.png", "v-ovra.png" })
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (home.getChildFile (name)).getWidth(), 1840) << name;

    // The export stores nothing: an unreadable file is not even kept aside, since nothing is written over it.
    EXPECT_EQ (ovra::test::sorventContents (home), contentsBefore) << "neither read nor written";
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapshotWithHostileSettings, ::testing::ValuesIn (ovra::test::hostileSettings()),
                          ovra::test::ByIndex());

//==============================================================================
TEST (SnapshotWithHostileSettings, AUserWhoCannotWriteTheSettingsStillGetsBothImagesAndLosesNothing)
{
    const auto nobody = ovra::test::asNobody();

    if (nobody.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run the application as another user";

    const char* contents[] {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"keep\" val=\"me\"/>\n"
        "  <VALUE name=\"skin\" val=\"nan\"/>\n</PROPERTIES>\n",
        "garbage that cannot be read as settings",
    };

    for (auto* content : contents)
    {
        SCOPED_TRACE (content);

        // A home that the user can read but not write, with a folder of theirs for the images.
        ovra::test::TempFolder temp;
        const auto home = temp / "home", shots = temp / "shots";
        ASSERT_TRUE (ovra::test::settingsFile (home).create());
        ASSERT_TRUE (ovra::test::settingsFile (home).replaceWithText (content));
        ASSERT_TRUE (shots.createDirectory());
        ASSERT_EQ (::chown (shots.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        ASSERT_EQ (::chmod (temp.path().getFullPathName().toRawUTF8(), 0755), 0);

        const auto contentsBefore = ovra::test::sorventContents (home);

        auto options = ovra::test::launch (home, { "--snapshot", shots.getChildFile ("v.png").getFullPathName() });
        options.workingDirectory = shots;

        const auto outcome = ovra::test::run (ovra::test::runThrough (nobody, options));

        EXPECT_EQ (outcome.exitCode, 0) << outcome.errors;
        EXPECT_EQ (outcome.errors, "");
        EXPECT_TRUE (shots.getChildFile ("v.png").existsAsFile());
        EXPECT_TRUE (shots.getChildFile ("v-ovra.png").existsAsFile());
        EXPECT_EQ (ovra::test::sorventContents (home), contentsBefore);
    }
}
