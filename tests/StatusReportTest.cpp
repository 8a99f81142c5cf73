#include "app/StatusReport.h"
#include "tests/support/App.h"
#include "tests/support/Installation.h"

#include "tests/support/Cases.h"

#include <gtest/gtest.h>

using ovra::test::Installation;

namespace
{
    struct LineCase
    {
        const char* name;
        std::vector<const char*> parts;     // plain strings: the table outlives the framework's leak checks
        const char* expected;
    };

    const LineCase lineCases[] {
        { "OVRA",          {},                                  "OVRA            -                 " },
        { "OVRA ECHO",     { "VST3", "AU" },                    "OVRA ECHO       VST3,AU           " },
        { "OVRA MERIDIAN", { "APP", "VST3", "AU", "CLAP" },     "OVRA MERIDIAN   APP,VST3,AU,CLAP  " },
        { "OVRA TIDE",     { "CLAP" },                          "OVRA TIDE       CLAP              " },
        // A name of 16 characters or more is never cut and runs straight into the formats.
        { "OVRA ABCDEFGHIJK", { "AU" },                         "OVRA ABCDEFGHIJKAU                " },
        { "OVRA ABCDEFGHIJKLM", {},                             "OVRA ABCDEFGHIJKLM-                 " },
    };

    void PrintTo (const LineCase& c, std::ostream* os)     { *os << c.name; }

    class StatusLine : public ::testing::TestWithParam<LineCase> {};
}

TEST_P (StatusLine, PadsTheNameTo16AndTheFormatsTo18)
{
    const auto& c = GetParam();
    const ovra::State state { juce::StringArray (c.parts.data(), (int) c.parts.size()) };
    EXPECT_EQ (ovra::statusLine ({ c.name, {} }, state), juce::String (c.expected));
}

INSTANTIATE_TEST_SUITE_P (Cases, StatusLine, ::testing::ValuesIn (lineCases), ovra::test::ByIndex());

//==============================================================================
TEST (StatusReport, PrintsEveryProductWithItsFormatsAndExitsZero)
{
    Installation installation;
    installation.install ("OVRA ECHO", "VST3");
    installation.install ("OVRA ECHO", "AU");
    installation.install ("OVRA CHORUS FX", "CLAP");
    installation.install ("OVRA SPECTRUM", "APP");
    installation.install ("OVRA SPECTRUM", "CLAP");

    const auto outcome = ovra::test::run (ovra::test::launch (installation.home(), { "--status" }));

    ASSERT_EQ (outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ (outcome.errors, "");
    ASSERT_TRUE (outcome.output.endsWith ("\n"));

    juce::StringArray lines;
    lines.addTokens (outcome.output.dropLastCharacters (1), "\n", "");
    ASSERT_EQ (lines.size(), 31);

    const auto& catalogue = ovra::products();

    for (int i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE (lines[i].toStdString());
        EXPECT_EQ (lines[i].length(), 34);
        EXPECT_EQ (lines[i].substring (0, 16).trimEnd(), catalogue[(size_t) i].name);

        const auto formats = lines[i].substring (16).trimEnd();

        if (catalogue[(size_t) i].name == "OVRA ECHO")          EXPECT_EQ (formats, "VST3,AU");
        else if (catalogue[(size_t) i].name == "OVRA CHORUS")   EXPECT_EQ (formats, "CLAP");
        else if (catalogue[(size_t) i].name == "OVRA SPECTRUM") EXPECT_EQ (formats, "APP,CLAP");
        else                                                    EXPECT_EQ (formats, "-");
    }

    // A command-line mode opens no settings file, so it leaves none behind.
    EXPECT_FALSE (ovra::test::settingsFile (installation.home()).exists());
    EXPECT_FALSE (installation.home().getChildFile ("SORVENT").exists());
}

TEST (StatusReport, AnUnwritableStandardOutputIsAnErrorNotASuccess)
{
    Installation installation;
    auto options = ovra::test::launch (installation.home(), { "--status" });
    options.standardOutputPath = "/dev/full";

    const auto outcome = ovra::test::run (options);

    EXPECT_NE (outcome.exitCode, 0);
    EXPECT_NE (outcome.exitCode, -1) << "the process should end on its own";
    EXPECT_TRUE (outcome.errors.contains ("standard output")) << outcome.errors;
    EXPECT_EQ (outcome.errors.trimEnd().indexOfChar ('\n'), -1) << "one line: " << outcome.errors;
}
