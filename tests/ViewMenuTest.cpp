/*
 * Checks the view menu that `ovra::view::build` makes and what `ovra::view::chosen` does with each
 * result. `itemsOf` flattens a `juce::PopupMenu` into plain `Item` records so the tests can
 * compare ids, text and flags by position. `sizeItems` keeps only the size steps. The
 * `MenuScreens` cases feed a free screen area and content height through `view::fit`, then check
 * which steps are enabled, marked and ticked. The `MenuChoice` fixture sends menu results to a
 * live `MainComponent`, recording scale requests and reading the stored settings.
 */
#include "app/MainComponent.h"
#include "app/ViewMenu.h"
#include "tests/support/Cases.h"
#include "tests/support/Installation.h"
#include "tests/support/Settings.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

using ovra::Skin;

namespace
{
    struct Item
    {
        int id;
        juce::String text;
        bool enabled, ticked, header, separator;
    };

    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;

        // Walks only the menu's top level, in display order, so indices in the tests match
        // on-screen positions.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator });
        }

        return items;
    }

    // Filters the eight size steps by id (10 to 17), so the screen cases can ignore headers,
    // skins, refresh and footer.
    std::vector<Item> sizeItems (const juce::PopupMenu& menu)
    {
        std::vector<Item> sizes;

        for (const auto& item : itemsOf (menu))
            if (item.id >= 10 && item.id <= 17)
                sizes.push_back (item);

        return sizes;
    }

    // Labels in step order: index i is the text of id 10 + i.
    const char* const percents[] { "50 %", "60 %", "70 %", "85 %", "100 %", "115 %", "130 %", "150 %" };
}

TEST (ViewMenu, ListsSkinsSizesRefreshAndTheFooter)
{
    // A fit of 2.001 exceeds every step, so all sizes are enabled, and a drawn scale of 1 ticks
    // 100 %.
    const auto items = itemsOf (ovra::view::build (Skin::space, 2.001f, 1.0f));
    // The count is 1 header, 2 skins, 1 header, 8 sizes, the separator, refresh and footer: 1 + 2
    // + 1 + 8 + 1 + 1 + 1 = 15.
    ASSERT_EQ (items.size(), 15u);

    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "SKIN");
    EXPECT_EQ (items[1].id, 1);
    EXPECT_EQ (items[1].text, "SPACE");
    EXPECT_TRUE (items[1].ticked);
    EXPECT_EQ (items[2].id, 2);
    EXPECT_EQ (items[2].text, "OVRA");
    EXPECT_FALSE (items[2].ticked);
    EXPECT_TRUE (items[3].header);
    EXPECT_EQ (items[3].text, "SIZE  (or drag the bottom-right corner)");

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (items[(size_t) (4 + i)].id, 10 + i);
        EXPECT_EQ (items[(size_t) (4 + i)].text, percents[i]);
    }

    EXPECT_TRUE (items[12].separator);
    EXPECT_EQ (items[13].id, 20);
    EXPECT_EQ (items[13].text, "REFRESH THE LIST");
    EXPECT_TRUE (items[13].enabled);
    EXPECT_EQ (items[14].id, -1);
    EXPECT_EQ (items[14].text, "OVRA VANDREL 1.0.15  |  SORVENT");
    EXPECT_FALSE (items[14].enabled);

    const auto ovraItems = itemsOf (ovra::view::build (Skin::ovra, 2.001f, 1.0f));
    EXPECT_FALSE (ovraItems[1].ticked);
    EXPECT_TRUE (ovraItems[2].ticked);
}

namespace
{
    struct ScreenCase
    {
        const char* what;
        juce::Rectangle<int> free;
        int height;
        float drawnScale;
        float fit;
        int enabledSteps;       // the first this many sizes fit; the rest are disabled and marked
        int tickedStep;         // -1: none
    };

    // Lets gtest name a failing case by its description instead of dumping the struct's bytes.
    void PrintTo (const ScreenCase& c, std::ostream* os)   { *os << c.what; }

    // One case: a fit of 1.375 sits below 1.5, so only the 150 % step is disabled and marked. In
    // the every-product laptop case, 60 % is ticked though disabled. A drawn scale of 0.84 ticks
    // 85 %, while 0.761 ticks no step.
    const ScreenCase screens[] {
        { "laptop, one row: everything fits",           { 0, 25, 1440, 875 },  368,  1.0f,            1.549f, 8, 4 },
        { "smaller screen, one row: all but 150 %",     { 0, 25, 1280, 775 },  368,  1.0f,            1.375f, 7, 4 },
        { "wide screen, every product",                 { 0, 25, 1920, 1055 }, 1388, 0.7f,            0.715f, 3, 2 },
        { "laptop, every product: 60 % ticked, disabled", { 0, 25, 1440, 875 }, 1388, 811.0f / 1388.0f, 0.585f, 1, 1 },
        { "no display: everything enabled",             {},                    368,  1.0f,            2.001f, 8, 4 },
        { "dragged to 0.84 ticks 85 %",                 { 0, 25, 1440, 875 },  368,  0.84f,           1.549f, 8, 3 },
        { "dragged to 0.761 ticks nothing",             { 0, 25, 1440, 875 },  368,  0.761f,          1.549f, 8, -1 },
        { "85 % enabled only thanks to the tolerance",  { 0, 0, 4000, 1763 },  2000, 1.0f,            0.8505f, 4, 4 },
    };

    class MenuScreens : public ::testing::TestWithParam<ScreenCase> {};
}

TEST_P (MenuScreens, EnableTickAndMarkTheSizesThatFit)
{
    const auto& c = GetParam();
    const auto fit = ovra::view::fit (c.free, c.height);
    // The tolerance of 0.001 is why each case's `fit` is given to three places.
    EXPECT_NEAR (fit, c.fit, 0.001f);

    const auto sizes = sizeItems (ovra::view::build (Skin::space, fit, c.drawnScale));
    ASSERT_EQ (sizes.size(), 8u);

    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (percents[i]);
        const auto& item = sizes[(size_t) i];
        const auto fits = i < c.enabledSteps;

        EXPECT_EQ (item.enabled, fits);
        // Steps that do not fit keep their label and gain the marker, so the text shows why an
        // item is greyed.
        EXPECT_EQ (item.text, juce::String (percents[i]) + (fits ? "" : "  (BIGGER THAN THIS SCREEN)"));
        EXPECT_EQ (item.ticked, i == c.tickedStep);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, MenuScreens, ::testing::ValuesIn (screens), ovra::test::ByIndex());

//==============================================================================
namespace
{
    class MenuChoice : public ::testing::Test
    {
    protected:
        // Members initialise in declaration order: `home` needs `installation`, and `component`
        // needs `settings`, so this order must be kept.
        ovra::test::Installation installation;
        ovra::test::UseHome home { installation.home() };
        ovra::test::UseSkin skin { Skin::space };
        ovra::test::TestSettings settings;
        std::unique_ptr<ovra::MainComponent> component = std::make_unique<ovra::MainComponent> (settings.get());
        std::vector<float> scalesChosen;

        void SetUp() override
        {
            // Records each requested scale so the tests can check values and order without a
            // window.
            component->onScaleChosen = [this] (float s) { scalesChosen.push_back (s); };
        }

        void choose (int result)
        {
            ovra::view::chosen (component.get(), result, ovra::view::sizeSteps());
        }
    };
}

TEST_F (MenuChoice, SkinItemsSwitchAndStoreTheSkin)
{
    // The stored skin value differs from the item id: item 2 stores "0" and item 1 stores "1".
    choose (2);
    EXPECT_EQ (ovra::currentSkin(), Skin::ovra);
    EXPECT_EQ (settings.get().getValue ("skin"), "0");

    choose (1);
    EXPECT_EQ (ovra::currentSkin(), Skin::space);
    EXPECT_EQ (settings.get().getValue ("skin"), "1");
}

TEST_F (MenuChoice, SizeItemsAskTheOwnerForTheirScaleAndStoreNothing)
{
    for (int id = 10; id <= 17; ++id)
        choose (id);

    // Choosing 100 % again records a second 1.0: repeats are passed on, not filtered.
    choose (14);

    const std::vector<float> expected { 0.5f, 0.6f, 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.0f };
    EXPECT_EQ (scalesChosen, expected);
    EXPECT_FALSE (settings.get().containsKey ("size"));
}

TEST_F (MenuChoice, RefreshReadsTheInstallationAtOnce)
{
    installation.install ("OVRA PULSE", "AU");
    // The new bundle stays hidden until item 20 re-reads the installation.
    EXPECT_FALSE (component->getRow (15).isVisible());

    choose (20);
    EXPECT_TRUE (component->getRow (15).isVisible());
}

TEST_F (MenuChoice, DismissalsAndUnknownIdsDoNothing)
{
    settings.get().removeValue ("skin");

    // These are the dismissal (0), the footer (-1) and ids on either side of each valid range.
    for (const int id : { 0, -1, 3, 9, 18, 19, 21 })
        choose (id);

    EXPECT_TRUE (scalesChosen.empty());
    EXPECT_EQ (ovra::currentSkin(), Skin::space);
    EXPECT_FALSE (settings.get().containsKey ("skin"));
}

TEST_F (MenuChoice, AChoiceArrivingAfterTheComponentIsGoneIsIgnored)
{
    juce::Component::SafePointer<ovra::MainComponent> safe (component.get());
    // Resetting makes `safe` null, so each choice reaches `chosen` with no component.
    component.reset();

    for (const int id : { 1, 2, 14, 20 })
        ovra::view::chosen (safe, id, ovra::view::sizeSteps());

    EXPECT_TRUE (scalesChosen.empty());
    EXPECT_EQ (ovra::currentSkin(), Skin::space);
}

TEST_F (MenuChoice, WithoutAWindowSizeItemsDoNothing)
{
    // Without a handler, a size choice has no one to ask and is dropped.
    component->onScaleChosen = nullptr;
    choose (12);
    EXPECT_TRUE (scalesChosen.empty());
}
