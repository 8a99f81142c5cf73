/*
 * Tests the POSIX home-folder rules. A usable HOME is an absolute path in UTF-8 text, and such a
 * HOME is kept. Otherwise the password database's folder replaces it. When neither is usable, HOME
 * is emptied and a one-line complaint is produced. The table-driven test checks the pure decide()
 * step, and the second test sets the real HOME variable to check folder().
 */
#include "app/posix/Home.h"
#include "tests/support/Cases.h"
#include "tests/support/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // One row per case. A null newValue means decide() must leave HOME alone. An empty newValue
    // means HOME is set to the empty string.
    struct DecisionCase
    {
        const char* what;
        const char* variable;           // HOME; nullptr: unset
        const char* fromDatabase;       // the password database's folder; nullptr: no entry
        const char* newValue;           // what HOME becomes; nullptr: left as it is
        const char* complaint;          // a part of the line on standard error; nullptr: no line
    };

    // The rows where neither HOME nor the database's folder is usable all expect newValue ""
    // rather than nullptr, so HOME is changed, not kept. Each of those rows also expects a
    // complaint.
    const DecisionCase decisionCases[] {
        { "an absolute HOME is kept",                   "/home/ana",       "/home/db",  nullptr,      nullptr },
        { "even one the database disagrees with",       "/srv/ana",        nullptr,     nullptr,      nullptr },
        { "the root folder is a folder",                "/",               nullptr,     nullptr,      nullptr },
        { "\"~\" gives way to the database",            "~",               "/home/db",  "/home/db",   nullptr },
        { "\"~/x\" too",                                "~/x",             "/home/db",  "/home/db",   nullptr },
        { "an empty HOME counts as unset",              "",                "/home/db",  "/home/db",   nullptr },
        { "a relative HOME counts as unset",            "home/ana",        "/home/db",  "/home/db",   nullptr },
        { "an unset HOME",                              nullptr,           "/home/db",  "/home/db",   nullptr },
        { "a HOME that is not text is told",            "/home/caf\xe9",   "/home/db",  "/home/db",   "not UTF-8 text" },
        { "no entry in the database",                   "~",               nullptr,     "",           "neither read nor written" },
        { "an empty folder in the database",            "",                "",          "",           "HOME is not an absolute path" },
        { "a relative folder in the database",          nullptr,           "~",         "",           "HOME is not set" },
        { "a database folder that is not text",         "~",               "/h\xff",    "",           "no usable home folder" },
        { "nothing usable, HOME not text either",       "/caf\xe9",        nullptr,     "",           "not UTF-8 text" },
    };

    // Lets gtest name a failing case by its `what` text instead of dumping the struct's bytes.
    void PrintTo (const DecisionCase& c, std::ostream* os)     { *os << c.what; }

    class HomeDecision : public ::testing::TestWithParam<DecisionCase> {};
}

TEST_P (HomeDecision, KeepsAUsableHomeAndOtherwiseTakesTheDatabasesOrNone)
{
    const auto& c = GetParam();
    const auto decision = ovra::home::decide (c.variable, c.fromDatabase);

    // The dereference is only evaluated when the expectation fails, that is, when a value is
    // present.
    if (c.newValue == nullptr)
        EXPECT_FALSE (decision.newValue.has_value()) << *decision.newValue;
    else
        EXPECT_EQ (decision.newValue.value_or ("(left as it is)"), c.newValue);

    if (c.complaint == nullptr)
        EXPECT_EQ (decision.complaint, "");
    else
        EXPECT_TRUE (decision.complaint.contains (c.complaint)) << decision.complaint;

    // One line: it is printed as one.
    EXPECT_FALSE (decision.complaint.containsAnyOf ("\r\n")) << decision.complaint;
}

INSTANTIATE_TEST_SUITE_P (Cases, HomeDecision, ::testing::ValuesIn (decisionCases), ovra::test::ByIndex());

//==============================================================================
TEST (HomeFolder, IsHomeOnlyWhenItIsAnAbsolutePathInText)
{
    // A trailing slash is dropped ("/home/ana/" gives "/home/ana"). Every rejected form gives the
    // default, empty juce::File.
    const std::pair<const char*, juce::File> cases[] {
        { "/home/ana",      juce::File ("/home/ana") },
        { "/home/ana/",     juce::File ("/home/ana") },
        { "~",              juce::File() },
        { "~/x",            juce::File() },
        { "",               juce::File() },
        { "home/ana",       juce::File() },
        { "/home/caf\xe9",  juce::File() },
    };

    const ovra::test::UseHome restored (juce::File ("/"));

    for (const auto& [variable, expected] : cases)
    {
        ::setenv ("HOME", variable, 1);
        // The variable is streamed so a failure shows which HOME was being tried.
        EXPECT_EQ (ovra::home::folder(), expected) << variable;
    }

    ::unsetenv ("HOME");
    // An unset HOME is rejected the same way as an unusable one.
    EXPECT_EQ (ovra::home::folder(), juce::File());
}
