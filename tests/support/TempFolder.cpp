#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace ovra::test
{

namespace
{
    // mkdtemp picks the name and makes the folder in one step. Looking for a free name first and
    // making it afterwards lets two tests started side by side, in this checkout or another, end up
    // in the same folder, each deleting the other's files.
    juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("vandrel-test-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot make a temporary folder from " + pattern);

        return juce::File (pattern);
    }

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
    : folder (makeUniqueFolder())
{
}

TempFolder::~TempFolder()
{
    openUp (folder);
    folder.deleteRecursively (false);
}

} // namespace ovra::test
