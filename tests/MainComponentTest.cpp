#include "app/MainComponent.h"
#include "tests/support/Cases.h"
#include "tests/support/Installation.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Settings.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

using ovra::MainComponent;
using ovra::Skin;
using ovra::test::Installation;

namespace
{
    // Maps a catalogue index to the product name that Installation files bundles under; the index
    // must lie within ovra::products().
    const juce::String& nameOf (int index)
    {
        return ovra::products()[(size_t) index].name;
    }

    /** A main component over a make-believe installation: the tests decide what is installed. */
    struct Scene
    {
        Installation installation;
        // Declared after installation, so installation.home() can be called here; members are
        // initialised in declaration order.
        ovra::test::UseHome home { installation.home() };
        ovra::test::UseSkin skin { ovra::currentSkin() };
        ovra::test::TestSettings settings;
        int heightChanges = 0;

        // The height callback is hooked only after construction, so heightChanges counts changes
        // after make() returns and never the constructor's first layout. The lambda captures this,
        // so the Scene must outlive the component.
        std::unique_ptr<MainComponent> make()
        {
            auto component = std::make_unique<MainComponent> (settings.get());
            component->onHeightChanged = [this] { ++heightChanges; };
            return component;
        }

        // The second argument is the format label the bundle is installed under; with no label it
        // is a VST3.
        void install (int index, const char* label = "VST3")      { installation.install (nameOf (index), label); }
        void uninstall (int index, const char* label = "VST3")    { installation.uninstall (nameOf (index), label); }

        // Eight consecutive ticks always span exactly one re-check, because the component
        // re-checks only on every eighth tick, whatever tick it starts from.
        static void recheck (MainComponent& component)
        {
            for (int tick = 0; tick < 8; ++tick)
                component.timerCallback();
        }
    };

    // Lets each test call install, make and recheck directly on its own Scene.
    class MainComponentTest : public ::testing::Test, public Scene {};

    //==============================================================================
    struct LayoutCase
    {
        const char* what;
        // Must be in ascending order, because the test takes front() as the first shown row.
        std::vector<int> installed;
        int height;
    };

    // Gives gtest the case's description when it prints a parameter.
    void PrintTo (const LayoutCase& c, std::ostream* os)   { *os << c.what; }

    // The indices 0 to 30, one per row the tests expect the catalogue to hold.
    std::vector<int> allProducts()
    {
        std::vector<int> all;

        for (int i = 0; i < 31; ++i)
            all.push_back (i);

        return all;
    }

    // Shown rows start at y 246 and are 34 high, with 88 below them, so n ≥ 1 rows give 334 + 34n:
    // one row gives 368, two give 402, all 31 give 1388. Zero rows keep the floor of 368.
    const LayoutCase layouts[] {
        { "nothing installed",      {},             368 },
        { "one product",            { 5 },          368 },
        { "two products",           { 3, 17 },      402 },
        { "every product",          allProducts(),  1388 },
    };

    class Layout : public MainComponentTest, public ::testing::WithParamInterface<LayoutCase> {};
}

TEST_P (Layout, ShowsTheInstalledRowsStackedInCatalogueOrder)
{
    const auto& c = GetParam();

    for (const auto index : c.installed)
        install (index);

    const auto component = make();

    // The width is fixed at 920, whatever is installed.
    EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (0, 0, 920, c.height));
    EXPECT_EQ (component->getShownRows(), (int) c.installed.size());

    int k = 0;

    for (int i = 0; i < 31; ++i)
    {
        SCOPED_TRACE ("row " + std::to_string (i));
        // All 31 rows exist whether or not they are shown, so any index can be asked for.
        const auto& row = component->getRow (i);
        const auto shown = std::find (c.installed.begin(), c.installed.end(), i) != c.installed.end();
        // Row `first` holds for every row up to and including the first shown one. With {3, 17},
        // rows 0 to 3 are first and rows 4 to 30 are not.
        const auto anyShownBefore = ! c.installed.empty() && c.installed.front() < i;

        EXPECT_EQ (row.index, i);
        EXPECT_EQ (row.isVisible(), shown);
        EXPECT_EQ (row.first, ! anyShownBefore);

        if (shown)
        {
            // Shown rows are 872 wide, 24 in from each side of 920, and stack without gaps. With
            // {3, 17}, row 3 is at y 246 and row 17 at y 280.
            EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (24, 246 + 34 * k, 872, 34));
            ++k;
        }
    }

    if (c.installed.size() == 31)
    {
        // The last of 31 rows is at 246 + 34 * 30 = 1266.
        EXPECT_EQ (component->getRow (30).getY(), 1266);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, Layout, ::testing::ValuesIn (layouts), ovra::test::ByIndex());

//==============================================================================
namespace
{
    struct ChangeCase
    {
        const char* what;
        std::vector<int> before;
        // Applied after make(), so the component sees the change only through refresh.
        std::function<void (Scene&)> change;
        int height;
        // Whether the owner is told exactly once; false means it must not be told at all.
        bool heightChangedCalled;
    };
}

TEST_F (MainComponentTest, TellsItsOwnerWhenTheCountOrTheHeightChanges)
{
    const ChangeCase cases[] {
        { "none to one: the height stays 368 and still the owner hears", {},
          [] (auto& t) { t.install (4); }, 368, true },
        { "one to two grows by a row", { 4 },
          [] (auto& t) { t.install (20); }, 402, true },
        { "a second format of a shown product changes nothing of the layout", { 4, 20 },
          [] (auto& t) { t.install (20, "AU"); }, 402, false },
        { "two to one shrinks by a row", { 4, 20 },
          [] (auto& t) { t.uninstall (20); }, 368, true },
        { "one to none keeps the floor of 368", { 4 },
          [] (auto& t) { t.uninstall (4); }, 368, true },
        { "nothing changed", { 4 },
          [] (auto&) {}, 368, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A Scene of its own per case, so installations and height counts never carry over between
        // cases; the fixture's own Scene goes unused here.
        Scene t;

        for (const auto index : c.before)
            t.install (index);

        auto component = t.make();
        c.change (t);
        // Re-checks at once, without waiting for the eighth tick.
        component->refresh();

        EXPECT_EQ (component->getHeight(), c.height);
        // The first case shows that a change in the shown count alone tells the owner, even though
        // the height stays 368. The third shows that a new format for a row already shown tells no
        // one.
        EXPECT_EQ (t.heightChanges, c.heightChangedCalled ? 1 : 0);
    }
}

TEST_F (MainComponentTest, ReChecksOnEveryEighthTick)
{
    install (2);
    auto component = make();
    // One row shown gives the floor height of 368.
    ASSERT_EQ (component->getHeight(), 368);

    install (12, "CLAP");

    for (int tick = 1; tick <= 7; ++tick)
    {
        component->timerCallback();
        // Ticks 1 to 7 after construction do not look at the installation.
        EXPECT_FALSE (component->getRow (12).isVisible()) << "tick " << tick;
    }

    component->timerCallback();
    EXPECT_TRUE (component->getRow (12).isVisible());
    // parts lists the formats found for the row, here only the newly installed one.
    EXPECT_EQ (component->getRow (12).state.parts, juce::StringArray ("CLAP"));
    EXPECT_EQ (component->getHeight(), 402);
    EXPECT_EQ (heightChanges, 1);

    uninstall (12, "CLAP");
    recheck (*component);
    EXPECT_FALSE (component->getRow (12).isVisible());
    EXPECT_EQ (component->getHeight(), 368);

    uninstall (2);
    recheck (*component);
    // A re-check hides every row again once nothing is installed, and the height falls back to
    // 368.
    EXPECT_EQ (component->getShownRows(), 0);
    EXPECT_EQ (component->getHeight(), 368);
}

TEST_F (MainComponentTest, ItsTimerFindsANewBundleWithinAboutTwoSeconds)
{
    auto component = make();
    const auto start = juce::Time::getMillisecondCounter();
    install (30, "APP");

    // Runs the real message loop, so the component's own timer must find the bundle; the loop
    // gives up after 5000 ms.
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return component->getRow (30).isVisible(); }, 5000));

    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    // Unsigned millisecond arithmetic. The 1500 to 3500 ms window allows for timer jitter around a
    // re-check about every two seconds.
    EXPECT_GE (elapsed, 1500u);
    EXPECT_LE (elapsed, 3500u);
}

//==============================================================================
namespace
{
    /** Stands in for a component's image buffer to count every repaint asked of the component, its
        children's included.
    */
    struct RepaintCounter : juce::CachedComponentImage
    {
        int& count;

        explicit RepaintCounter (int& counter) : count (counter) {}

        void paint (juce::Graphics&) override {}
        // Both invalidation paths count, so repaints of the whole component and of any area,
        // children's included, are all seen.
        bool invalidateAll() override                               { ++count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override      { ++count; return false; }
        void releaseResources() override {}
    };
}

TEST_F (MainComponentTest, EveryRecheckAndEverySkinAppliedRepaintsWholly)
{
    // Declared first, so that it outlives the component, whose counter (owned by the component) counts
    // into it until the component is gone.
    int repaints = 0;

    install (2);
    auto component = make();
    // A component that is not visible ignores repaint requests, so without this the counter would
    // stay at 0.
    component->setVisible (true);
    component->setCachedComponentImage (new RepaintCounter (repaints));

    // Resets the count, runs the action, and returns how many repaints it caused.
    const auto repaintedBy = [&repaints] (const std::function<void()>& action)
    {
        repaints = 0;
        action();
        return repaints;
    };

    // Relies on make() leaving the tick count at zero, so these seven ticks all fall before the
    // first re-check.
    EXPECT_EQ (repaintedBy ([&] { for (int tick = 0; tick < 7; ++tick) component->timerCallback(); }), 0)
        << "ticks between re-checks do nothing";
    // The eighth tick re-checks and repaints even when the installation is unchanged.
    EXPECT_GT (repaintedBy ([&] { component->timerCallback(); }), 0) << "a re-check that finds nothing new";
    EXPECT_GT (repaintedBy ([&] { install (2, "AU"); recheck (*component); }), 0) << "a re-check that finds a change";
    EXPECT_GT (repaintedBy ([&] { component->applySkin (ovra::currentSkin()); }), 0) << "the skin already current";
}

//==============================================================================
TEST_F (MainComponentTest, TheStoredSkinIsReadAndWrittenBack)
{
    // written is the value the constructor stores back: 1 for space, 0 for ovra. A missing value
    // and any number other than 0 read as space.
    const struct { const char* stored; Skin skin; int written; } rows[] {
        { nullptr, Skin::space, 1 },
        { "0",     Skin::ovra,  0 },
        { "1",     Skin::space, 1 },
        { "2",     Skin::space, 1 },
        { "-1",    Skin::space, 1 },
        // Not a number: its integer reading is 0.
        { "dark",  Skin::ovra,  0 },
        { "nan",   Skin::ovra,  0 },
        { "",      Skin::ovra,  0 },
        // A huge number is no 0, although its integer reading wraps around to it.
        { "4294967296", Skin::space, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stored == nullptr ? "missing" : row.stored);
        ovra::test::TestSettings own;

        if (row.stored != nullptr)
            own.get().setValue ("skin", row.stored);

        // Starts from the other skin, so the check below proves that the constructor set the skin.
        ovra::currentSkin() = row.skin == Skin::space ? Skin::ovra : Skin::space;
        MainComponent component (own.get());

        EXPECT_EQ (ovra::currentSkin(), row.skin);
        // Whatever was stored, the component rewrites it as plain 0 or 1.
        EXPECT_EQ (own.get().getValue ("skin"), juce::String (row.written));
    }
}

TEST_F (MainComponentTest, ApplyingTheCurrentSkinStillReappliesItsColoursAndStoresIt)
{
    auto component = make();
    // The Scene's settings hold no skin, and a missing value reads as space.
    ASSERT_EQ (ovra::currentSkin(), Skin::space);

    auto& lookAndFeel = component->getLookAndFeel();
    // A colour that no palette uses, so the check below proves that applySkin set the colours
    // again.
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::red);
    // Removed, so the check below proves that applying the same skin still writes it.
    settings.get().removeValue ("skin");

    component->applySkin (Skin::space);

    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), ovra::getPalette (Skin::space).inset);
    EXPECT_EQ (settings.get().getValue ("skin"), "1");

    component->applySkin (Skin::ovra);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), ovra::getPalette (Skin::ovra).inset);
    EXPECT_EQ (settings.get().getValue ("skin"), "0");
}

TEST_F (MainComponentTest, ItsChildrenDrawWithItsLookAndFeel)
{
    auto component = make();

    for (auto* child : component->getChildren())
        EXPECT_EQ (&child->getLookAndFeel(), &component->getLookAndFeel()) << child->getName();

    // The component's look and feel is its own, not the framework's default.
    EXPECT_NE (&component->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST_F (MainComponentTest, GoesWithoutLeavingItsLookAndFeelInUse)
{
    // Destroying a look and feel that a component still uses is a framework assertion, which fails
    // the test; so does any leak.
    juce::Component parent;
    auto component = make();
    // The parent is declared first, so it outlives the component.
    parent.addAndMakeVisible (*component);
    component.reset();

    // Destroying the component took it out of its parent.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}
