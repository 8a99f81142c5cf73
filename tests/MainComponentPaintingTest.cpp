#include "app/MainComponent.h"
#include "tests/support/Installation.h"
#include "tests/support/RecordingContext.h"
#include "tests/support/Settings.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

using ovra::MainComponent;
using ovra::Skin;
using ovra::test::Drawn;
using ovra::test::RecordingContext;

namespace
{
    const juce::String emptyMessage ("NO OVRA PRODUCT IS INSTALLED ON THIS COMPUTER YET. INSTALL ONE, AND IT SHOWS HERE.");

    /** A main component in a skin over a make-believe installation of the products given. */
    struct Painted
    {
        ovra::test::Installation installation;
        ovra::test::UseHome home { installation.home() };
        ovra::test::UseSkin skin;
        ovra::test::TestSettings settings;
        std::unique_ptr<MainComponent> component;

        Painted (Skin s, std::initializer_list<int> installed)
            : skin (s)
        {
            for (const auto index : installed)
                installation.install (ovra::products()[(size_t) index].name, "VST3");

            settings.get().setValue ("skin", s == Skin::space ? 1 : 0);
            component = std::make_unique<MainComponent> (settings.get());
        }

        /** What the main component's own paint draws, children left out. */
        RecordingContext paintAlone() const
        {
            RecordingContext context (component->getLocalBounds());
            juce::Graphics g (context);
            component->paint (g);
            return context;
        }

        RecordingContext paintRow (int index) const
        {
            const auto& row = component->getRow (index);
            RecordingContext context (row.getLocalBounds());
            juce::Graphics g (context);
            const_cast<MainComponent::Row&> (row).paint (g);
            return context;
        }
    };

    std::vector<Drawn> stars (const RecordingContext& context)
    {
        std::vector<Drawn> result;

        for (const auto& d : context.ofKind (Drawn::Kind::path))
            if (d.bounds.getWidth() <= 1.61f && d.bounds.getHeight() <= 1.61f)
                result.push_back (d);

        return result;
    }
}

TEST (MainComponentPainting, OvraIsAFlatBackgroundWithoutSky)
{
    const Painted painted (Skin::ovra, { 3 });
    const auto context = painted.paintAlone();

    ASSERT_FALSE (context.drawn.empty());
    EXPECT_EQ (context.drawn[0].bounds, juce::Rectangle<float> (0.0f, 0.0f, 920.0f, 368.0f));
    EXPECT_EQ (context.drawn[0].colour, ovra::getPalette (Skin::ovra).background);

    EXPECT_TRUE (stars (context).empty());

    for (const auto& d : context.drawn)
        EXPECT_FALSE (d.gradient.has_value());
}

TEST (MainComponentPainting, SpaceHasAGlowAGridFromTheTopLeftEdgesAndAFixedStarfield)
{
    const Painted painted (Skin::space, { 3, 4 });
    const auto context = painted.paintAlone();
    const auto& palette = ovra::getPalette (Skin::space);
    const auto w = 920.0f, h = 402.0f;

    ASSERT_GE (context.drawn.size(), 2u);
    EXPECT_EQ (context.drawn[0].colour, palette.background);
    ASSERT_TRUE (context.drawn[1].gradient.has_value());
    EXPECT_TRUE (context.drawn[1].gradient->isRadial);
    EXPECT_EQ (context.drawn[1].gradient->point1, juce::Point<float> (0.72f * w, 0.2f * h));
    EXPECT_EQ (context.drawn[1].gradient->getColour (0).getARGB(), 0x8c0b1830u);

    std::vector<float> vertical, horizontal;

    for (const auto& d : context.ofKind (Drawn::Kind::rect))
    {
        if (d.colour != palette.accent.withAlpha ((juce::uint8) 9))
            continue;

        if (d.bounds.getWidth() == 1.0f && d.bounds.getHeight() == h)
            vertical.push_back (d.bounds.getX());
        else if (d.bounds.getHeight() == 1.0f && d.bounds.getWidth() == w)
            horizontal.push_back (d.bounds.getY());
    }

    ASSERT_EQ (vertical.size(), 23u);
    EXPECT_EQ (vertical.front(), 0.0f);
    EXPECT_EQ (vertical.back(), 880.0f);
    ASSERT_EQ (horizontal.size(), 11u);
    EXPECT_EQ (horizontal.front(), 0.0f);
    EXPECT_EQ (horizontal.back(), 400.0f);

    const auto sky = stars (context);
    EXPECT_EQ (sky.size(), 140u);

    for (const auto& star : sky)
    {
        EXPECT_GE (star.colour.getAlpha(), 20);     // 0.08 of 255
        EXPECT_LE (star.colour.getAlpha(), 85);     // 0.33 of 255
        EXPECT_TRUE (star.colour.withAlpha ((juce::uint8) 255) == palette.text);
    }
}

TEST (MainComponentPainting, EveryPaintDrawsTheSameStars)
{
    const Painted painted (Skin::space, {});
    const auto first = stars (painted.paintAlone());
    const auto second = stars (painted.paintAlone());

    ASSERT_EQ (first.size(), second.size());

    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].bounds, second[i].bounds);
        EXPECT_EQ (first[i].colour, second[i].colour);
    }
}

TEST (MainComponentPainting, TheEmptyMessageShowsOnlyWithNothingInstalledAndTheColumnHeaderAlways)
{
    for (const auto skin : { Skin::space, Skin::ovra })
    {
        SCOPED_TRACE (ovra::test::nameOf (skin));

        const Painted empty (skin, {});
        const auto emptyContext = empty.paintAlone();
        const auto message = emptyContext.findText (emptyMessage);
        ASSERT_TRUE (message.has_value());
        EXPECT_FLOAT_EQ (message->start.x, 42.0f);
        EXPECT_TRUE (emptyContext.findText ("INSTALLED").has_value());

        const Painted one (skin, { 7 });
        const auto oneContext = one.paintAlone();
        EXPECT_FALSE (oneContext.findText (emptyMessage).has_value());

        const auto header = oneContext.findText ("INSTALLED");
        ASSERT_TRUE (header.has_value());
        EXPECT_FLOAT_EQ (header->start.x, 244.0f);
    }
}

TEST (MainComponentPainting, TheHeadersSecondWordFollowsTheFirstAsEachSkinSetsIt)
{
    float vandrelX[2] {};

    for (const auto skin : { Skin::space, Skin::ovra })
    {
        const Painted painted (skin, {});
        const auto context = painted.paintAlone();
        const auto ovraWord = context.findText ("OVRA");
        const auto vandrel = context.findText ("VANDREL");
        ASSERT_TRUE (ovraWord.has_value() && vandrel.has_value());

        EXPECT_FLOAT_EQ (ovraWord->start.x, 24.0f);
        EXPECT_EQ (vandrel->colour, ovra::getPalette (skin).accent);
        EXPECT_EQ (vandrel->start.x, std::floor (vandrel->start.x)) << "starts on a whole unit";

        // One blank's width after the end of "OVRA", in the skin's own heading font.
        const auto font = ovraWord->font;
        const auto endOfFirst = 24.0f + font.getStringWidthFloat ("OVRA");
        EXPECT_GT (vandrel->start.x, endOfFirst);
        EXPECT_LT (vandrel->start.x, endOfFirst + 2.0f * font.getStringWidthFloat (" ") + 1.0f);

        vandrelX[skin == Skin::space ? 0 : 1] = vandrel->start.x;
    }

    EXPECT_NE (vandrelX[0], vandrelX[1]);
}

TEST (MainComponentPainting, ThePanelGrowsWithTheRows)
{
    const struct { std::initializer_list<int> installed; float height; } rows[] {
        { {}, 82.0f }, { { 1 }, 82.0f }, { { 1, 2, 3 }, 150.0f },
    };

    for (const auto& row : rows)
    {
        const Painted painted (Skin::ovra, row.installed);
        const auto context = painted.paintAlone();
        const auto paths = context.ofKind (Drawn::Kind::path);
        ASSERT_FALSE (paths.empty());
        EXPECT_EQ (paths[0].bounds, juce::Rectangle<float> (20.0f, 206.0f, 880.0f, row.height));
    }
}

//==============================================================================
TEST (Row, TheFirstShownRowDrawsNoSeparatorEvenAfterHiddenRows)
{
    const Painted painted (Skin::space, { 5, 9 });
    const auto& palette = ovra::getPalette (Skin::space);

    const auto separators = [&] (int index)
    {
        std::vector<Drawn> found;

        for (const auto& d : painted.paintRow (index).ofKind (Drawn::Kind::rect))
            if (d.bounds.getY() == 0.0f && d.bounds.getHeight() == 1.0f)
                found.push_back (d);

        return found;
    };

    EXPECT_TRUE (separators (5).empty());

    const auto second = separators (9);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (second[0].bounds, juce::Rectangle<float> (16.0f, 0.0f, 840.0f, 1.0f));
    EXPECT_EQ (second[0].colour, palette.track.withAlpha ((juce::uint8) 153));
}

TEST (Row, DrawsTheDotTheNameAndTheFormatsSpacedByTheirNumber)
{
    const struct { std::vector<const char*> labels; const char* shown; } rows[] {
        { { "VST3" },                           "VST3" },
        { { "VST3", "AU" },                     "VST3  AU" },
        { { "APP", "VST3", "CLAP" },            "APP  VST3  CLAP" },
        { { "APP", "VST3", "AU", "CLAP" },      "APP VST3 AU CLAP" },
    };

    for (const auto& row : rows)
    {
        ovra::test::Installation installation;
        ovra::test::UseHome home (installation.home());
        ovra::test::UseSkin skin (Skin::ovra);

        for (const auto* label : row.labels)
            installation.install ("OVRA EMBER", label);

        MainComponent::Row ember (12);
        ember.setSize (872, 34);
        ember.update();

        RecordingContext context (ember.getLocalBounds());
        juce::Graphics g (context);
        ember.paint (g);
        const auto& palette = ovra::getPalette (Skin::ovra);

        const auto rects = context.ofKind (Drawn::Kind::rect);
        ASSERT_EQ (rects.size(), 1u) << "a first row: the dot alone";
        EXPECT_EQ (rects[0].bounds, juce::Rectangle<float> (18.0f, 13.0f, 8.0f, 8.0f));
        EXPECT_EQ (rects[0].colour, palette.muted);

        const auto name = context.findText ("OVRA EMBER");
        ASSERT_TRUE (name.has_value());
        EXPECT_FLOAT_EQ (name->start.x, 36.0f);
        EXPECT_EQ (name->colour, palette.text);

        const auto formats = context.findText (row.shown);
        ASSERT_TRUE (formats.has_value()) << row.shown;
        EXPECT_FLOAT_EQ (formats->start.x, 220.0f);
        EXPECT_EQ (formats->colour, palette.text.withAlpha ((juce::uint8) 178));
        EXPECT_FLOAT_EQ (formats->font.getHeight(), 14.0f);
    }
}

TEST (Row, AnOddHeightPutsTheDotOnAHalfUnit)
{
    ovra::test::UseSkin skin (Skin::ovra);
    MainComponent::Row row (0);
    row.setSize (872, 35);

    RecordingContext context (row.getLocalBounds());
    juce::Graphics g (context);
    row.paint (g);

    const auto rects = context.ofKind (Drawn::Kind::rect);
    ASSERT_EQ (rects.size(), 1u);
    EXPECT_EQ (rects[0].bounds.getY(), 13.5f);
}
