#include "catalogue/Catalogue.h"
#include "tests/support/Installation.h"

#include "tests/support/Cases.h"

#include <gtest/gtest.h>

using ovra::test::Installation;
using Place = Installation::Place;

namespace
{
    const juce::String echo   = "OVRA ECHO";        // an ordinary row
    const juce::String chorus = "OVRA CHORUS";      // row 8, which also answers to "OVRA CHORUS FX"

    const ovra::Product& product (const juce::String& name)
    {
        for (const auto& p : ovra::products())
            if (p.name == name)
                return p;

        throw std::runtime_error ("no such product");
    }

    void link (const juce::File& at, const juce::File& target)
    {
        at.getParentDirectory().createDirectory();
        ASSERT_TRUE (target.createSymbolicLink (at, true));
    }

    struct ScanCase
    {
        const char* what;
        juce::String productName;
        std::function<void (const Installation&)> prepare;
        std::vector<const char*> expected;      // plain strings: the table outlives the framework's leak checks
    };

    const ScanCase scanCases[] {
        { "nothing installed", echo, [] (auto&) {}, {} },

        { "APP and CLAP come out in label order", echo, [] (auto& i)
          {
              i.install (echo, "CLAP", Place::user);
              i.install (echo, "APP", Place::system);
          }, { "APP", "CLAP" } },

        { "AU then VST3 comes out VST3 then AU", echo, [] (auto& i)
          {
              i.install (echo, "AU", Place::system);
              i.install (echo, "VST3", Place::user);
          }, { "VST3", "AU" } },

        { "all four formats", echo, [] (auto& i)
          {
              for (auto* label : { "CLAP", "AU", "VST3", "APP" })
                  i.install (echo, label, Place::user);
          }, { "APP", "VST3", "AU", "CLAP" } },

        { "the same bundle in the system and the user folder counts once", echo, [] (auto& i)
          {
              i.install (echo, "VST3", Place::system);
              i.install (echo, "VST3", Place::user);
          }, { "VST3" } },

        { "row 8 by its alias alone, system folder", chorus, [] (auto& i)
          {
              i.install (chorus + " FX", "VST3", Place::system);
          }, { "VST3" } },

        { "row 8 by its alias alone, user folder", chorus, [] (auto& i)
          {
              i.install (chorus + " FX", "VST3", Place::user);
          }, { "VST3" } },

        { "row 8 by its name and its alias counts once", chorus, [] (auto& i)
          {
              i.install (chorus, "VST3", Place::user);
              i.install (chorus + " FX", "VST3", Place::system);
          }, { "VST3" } },

        { "another product's alias does not count for an ordinary row", echo, [] (auto& i)
          {
              i.install (echo + " FX", "VST3", Place::user);
          }, {} },

        { "a plain file with a bundle's name counts", echo, [] (auto& i)
          {
              i.bundlePath (echo, "APP", Place::system).create();
          }, { "APP" } },

        { "a link to an existing bundle counts", echo, [] (auto& i)
          {
              const auto target = i.home().getChildFile ("elsewhere/real.vst3");
              target.createDirectory();
              link (i.bundlePath (echo, "VST3", Place::user), target);
          }, { "VST3" } },

        { "a link to a missing target does not count", echo, [] (auto& i)
          {
              link (i.bundlePath (echo, "CLAP", Place::user), i.home().getChildFile ("gone.clap"));
          }, {} },

        { "a name that differs only in case is not found", echo, [] (auto& i)
          {
              i.install ("Ovra Echo", "VST3", Place::user);
              i.home().getChildFile ("Applications/OVRA ECHO.APP").createDirectory();
          }, {} },

        { "a version number or a missing blank is not found", echo, [] (auto& i)
          {
              i.install ("OVRA ECHO 2", "VST3", Place::user);
              i.install ("OVRAECHO", "AU", Place::system);
              i.install ("OVRA  ECHO", "CLAP", Place::system);
          }, {} },

        { "a bundle in the wrong format's folder is not found", echo, [] (auto& i)
          {
              i.home().getChildFile ("Library/Audio/Plug-Ins/VST3/OVRA ECHO.clap").createDirectory();
          }, {} },
    };

    void PrintTo (const ScanCase& c, std::ostream* os)     { *os << c.what; }

    class Scan : public ::testing::TestWithParam<ScanCase> {};
}

TEST_P (Scan, FindsTheInstalledFormats)
{
    const auto& c = GetParam();
    SCOPED_TRACE (c.what);
    Installation installation;
    c.prepare (installation);

    EXPECT_EQ (ovra::installedParts (product (c.productName), installation.systemRoot(), installation.home()),
               juce::StringArray (c.expected.data(), (int) c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P (Cases, Scan, ::testing::ValuesIn (scanCases), ovra::test::ByIndex());

TEST (Scan, MissingRootsAreNoError)
{
    const juce::File nowhere ("/nonexistent-vandrel-root");

    for (const auto& p : ovra::products())
        EXPECT_TRUE (ovra::installedParts (p, nowhere, nowhere).isEmpty());
}

TEST (Scan, StateOfUsesTheHomeFolderFromTheEnvironment)
{
    Installation installation;
    installation.install (echo, "AU", Place::user);

    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", installation.home().getFullPathName().toRawUTF8(), 1);
    const auto state = ovra::stateOf (product (echo));
    setenv ("HOME", savedHome.toRawUTF8(), 1);

    EXPECT_EQ (state.parts, juce::StringArray ("AU"));
}
