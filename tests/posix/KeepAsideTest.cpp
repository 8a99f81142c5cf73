#include "app/posix/KeepAside.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using ovra::test::bytesOf;
using ovra::test::SmallDisk;
using ovra::test::unreadableSettings;

//==============================================================================
TEST (KeepAside, CopiesEveryByteAndNeverWritesThroughWhatIsThere)
{
    ovra::test::TempFolder folder;
    const auto original = folder / "original", copy = folder / "copy", elsewhere = folder / "elsewhere";
    ASSERT_TRUE (original.replaceWithData (unreadableSettings().getData(), 20000));

    EXPECT_TRUE (ovra::files::copyWhole (original, copy));
    EXPECT_EQ (bytesOf (copy), unreadableSettings());

    // A file at the name, or a link there, is left exactly as it is.
    ASSERT_TRUE (elsewhere.replaceWithText ("someone else's"));
    const auto link = folder / "link";
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    for (const auto& taken : { copy, link })
    {
        EXPECT_FALSE (ovra::files::copyWhole (original, taken)) << taken.getFileName();
        EXPECT_FALSE (ovra::files::keepAside (original, taken)) << taken.getFileName();
    }

    EXPECT_EQ (bytesOf (copy), unreadableSettings());
    EXPECT_EQ (elsewhere.loadFileAsString(), "someone else's");

    // Missing original: nothing made.
    EXPECT_FALSE (ovra::files::copyWhole (folder / "absent", folder / "copy-2"));
    EXPECT_FALSE ((folder / "copy-2").exists());
}

TEST (KeepAside, OnAFullDiskTheCopyFailsWholeAndTheHardLinkStillKeepsTheBytes)
{
    SmallDisk disk ("128k");

    if (! disk.isMounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";

    const auto original = disk / "OVRA VANDREL.settings";
    ASSERT_TRUE (original.replaceWithData (unreadableSettings().getData(), 20000));
    ASSERT_TRUE (disk.fill());

    // A copy that got only part of the bytes, or none, says so and leaves nothing that looks like a copy.
    EXPECT_FALSE (ovra::files::copyWhole (original, disk / "copy"));
    EXPECT_FALSE ((disk / "copy").exists());

    EXPECT_TRUE (ovra::files::keepAside (original, disk / "kept"));
    EXPECT_EQ (bytesOf (disk / "kept"), unreadableSettings());
}
