#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
{
    // Made atomically with a random name: tests run side by side in separate processes, and two of
    // them must never end up sharing a folder.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("vandrel-test-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);
    else
        ADD_FAILURE() << "cannot make a temporary folder";
}

TempFolder::~TempFolder()
{
    if (folder == juce::File())
        return;

    openUp (folder);
    folder.deleteRecursively (false);
}

} // namespace ovra::test
