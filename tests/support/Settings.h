#pragma once

#include "tests/support/TempFolder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace ovra::test
{

/** A settings object of the application's kind, on a file in a temporary folder of its own. */
class TestSettings
{
public:
    TestSettings()
        : file (folder / "OVRA VANDREL.settings")
    {
    }

    juce::PropertiesFile& get()
    {
        if (settings == nullptr)
            settings = std::make_unique<juce::PropertiesFile> (file, juce::PropertiesFile::Options());

        return *settings;
    }

    const juce::File& path() const     { return file; }

private:
    TempFolder folder;
    juce::File file;
    std::unique_ptr<juce::PropertiesFile> settings;
};

/** Points the user's home folder (HOME) somewhere else for the length of a scope. */
class UseHome
{
public:
    explicit UseHome (const juce::File& home)
        : saved (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~UseHome()
    {
        setenv ("HOME", saved.toRawUTF8(), 1);
    }

private:
    juce::String saved;

    JUCE_DECLARE_NON_COPYABLE (UseHome)
};

} // namespace ovra::test
