#pragma once

#include "tests/support/TempFolder.h"

namespace ovra::test
{

/** A small file system of the test's own (tmpfs, so only root can make it), unmounted at the end. */
class SmallDisk
{
public:
    explicit SmallDisk (const char* size);
    ~SmallDisk();

    bool isMounted() const                                      { return mounted; }
    juce::File operator/ (const juce::String& name) const       { return mountPoint.getChildFile (name); }

    /** Fills the disk to its last byte with one file; true when a write was finally refused for want of space. */
    bool fill();

    void makeRoom()     { (*this / "filler").deleteFile(); }

private:
    TempFolder temp;
    juce::File mountPoint = temp / "disk";
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE (SmallDisk)
};

/** All the bytes of a file (none when it cannot be read). */
juce::MemoryBlock bytesOf (const juce::File& file);

/** 20,000 bytes that no settings reader takes: what a crash or another program could leave, and more
    than a small disk has room to copy.
*/
juce::MemoryBlock unreadableSettings();

} // namespace ovra::test
