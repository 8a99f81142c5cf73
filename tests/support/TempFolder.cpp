#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace ovra::test
{

namespace
{
    // A test may lock a folder out of reach; open every folder up again so that all of it can go.
    // std::filesystem rather than juce::File, which takes a socket file for a folder (S_IFSOCK shares
    // a bit with S_IFDIR) and then fails to delete it and everything above it.
    void openUp (const std::filesystem::path& folder)
    {
        ::chmod (folder.c_str(), 0700);

        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator (folder, error))
            if (entry.is_directory (error) && ! entry.is_symlink (error))
                openUp (entry.path());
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

    const std::filesystem::path path (folder.getFullPathName().toStdString());
    std::error_code error;

    openUp (path);
    std::filesystem::remove_all (path, error);
}

} // namespace ovra::test
