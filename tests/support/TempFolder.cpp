#include "tests/support/TempFolder.h"

#include <sys/stat.h>

namespace ovra::test
{

namespace
{
    // A test may lock a folder out of reach; open every folder up again so that all of it can go.
    void openUp (const juce::File& folder)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

        for (const auto& child : folder.findChildFiles (juce::File::findDirectories, false))
            if (! child.isSymbolicLink())
                openUp (child);
    }
}

TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("vandrel-test", {}, false))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    openUp (folder);
    folder.deleteRecursively (false);
}

} // namespace ovra::test
