#include "look/LookAndFeel.h"
#include "tests/support/Pixels.h"
#include "tests/support/Skins.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using ovra::LookAndFeel;
using ovra::Skin;
using ovra::test::UseSkin;

namespace
{
    juce::Typeface::Ptr typefaceFrom (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    juce::Image textImage (const juce::Font& font)
    {
        return ovra::test::render (260, 40, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText ("OVRA VANDREL 0.1 Qg", juce::Rectangle<float> (2.0f, 2.0f, 256.0f, 36.0f),
                        juce::Justification::centredLeft, false);
        });
    }
}

TEST (Fonts, EachEmbeddedFileMakesItsTypeface)
{
    const struct { const char* data; int size; const char* family; const char* style; } rows[] {
        { BinaryData::SairaCondensedSemiBold_ttf, BinaryData::SairaCondensedSemiBold_ttfSize, "Saira Condensed", "SemiBold" },
        { BinaryData::SyncopateBold_ttf,          BinaryData::SyncopateBold_ttfSize,          "Syncopate",       "Bold" },
    };

    for (const auto& row : rows)
    {
        const auto typeface = typefaceFrom (row.data, row.size);
        ASSERT_NE (typeface, nullptr) << row.family;
        EXPECT_EQ (typeface->getName(), row.family);
        EXPECT_EQ (typeface->getStyle(), row.style);
    }

    // The real sizes of the embedded files.
    EXPECT_EQ (BinaryData::SairaCondensedSemiBold_ttfSize, 88140);
    EXPECT_EQ (BinaryData::SyncopateBold_ttfSize, 61364);
}

TEST (Fonts, StandardTextHasAFloorOf14AndKerning)
{
    const struct { float asked, height; } rows[] { { 10.0f, 14.0f }, { 13.5f, 14.0f }, { 14.0f, 14.0f }, { 15.0f, 15.0f }, { 22.0f, 22.0f } };

    for (const auto skin : { Skin::space, Skin::ovra })
    {
        UseSkin use (skin);

        for (const auto& row : rows)
        {
            const auto font = LookAndFeel::font (row.asked);
            EXPECT_FLOAT_EQ (font.getHeight(), row.height) << row.asked;
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.06f);
            EXPECT_EQ (font.getTypefacePtr()->getName(), "Saira Condensed");
        }
    }
}

TEST (Fonts, HeadingsAreSyncopateInSpaceAndTheStandardFontInOvra)
{
    const struct { Skin skin; float asked, height, kerning; const char* family; } rows[] {
        { Skin::space, 15.0f, 15.0f * 0.72f,    0.18f, "Syncopate" },
        { Skin::space, 11.0f, 14.0f / 1.617f,   0.18f, "Syncopate" },
        { Skin::space, 22.0f, 22.0f * 0.72f,    0.18f, "Syncopate" },
        { Skin::ovra,  15.0f, 15.0f,            0.06f, "Saira Condensed" },
        { Skin::ovra,  11.0f, 14.0f,            0.06f, "Saira Condensed" },
    };

    for (const auto& row : rows)
    {
        UseSkin use (row.skin);
        const auto font = LookAndFeel::heading (row.asked);
        SCOPED_TRACE (juce::String (ovra::test::nameOf (row.skin)) + " " + juce::String (row.asked));

        EXPECT_EQ (font.getHeight(), row.height);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), row.kerning);
        EXPECT_EQ (font.getTypefacePtr()->getName(), row.family);
    }

    EXPECT_FLOAT_EQ (14.0f / 1.617f, 8.658009f);

    UseSkin ovraSkin (Skin::ovra);
    EXPECT_EQ (LookAndFeel::heading (15.0f), LookAndFeel::font (15.0f));
}

TEST (Fonts, TheHeadingTypefaceIsMadeOnceWhateverTheSkinChanges)
{
    UseSkin use (Skin::space);
    const auto first = LookAndFeel::heading (15.0f).getTypefacePtr();

    ovra::currentSkin() = Skin::ovra;
    EXPECT_EQ (LookAndFeel::heading (15.0f).getTypefacePtr()->getName(), "Saira Condensed");

    ovra::currentSkin() = Skin::space;
    EXPECT_EQ (LookAndFeel::heading (30.0f).getTypefacePtr(), first);
}

TEST (Fonts, StandardTextRendersWithSairasGlyphsNotASystemFont)
{
    const auto saira = typefaceFrom (BinaryData::SairaCondensedSemiBold_ttf, BinaryData::SairaCondensedSemiBold_ttfSize);
    const auto reference = juce::Font (saira).withHeight (20.0f).withExtraKerningFactor (0.06f);
    const auto system = juce::Font (20.0f, juce::Font::plain).withExtraKerningFactor (0.06f);

    const auto drawn = textImage (LookAndFeel::font (20.0f));

    EXPECT_GT (ovra::test::paintedPixels (drawn), 200);
    EXPECT_TRUE (ovra::test::sameImages (drawn, textImage (reference), "standard-font-vs-saira"));
    EXPECT_GT (ovra::test::differingPixels (drawn, textImage (system)), 100) << "a system font draws other glyphs";
}

TEST (Fonts, SpaceHeadingsRenderWithSyncopatesGlyphs)
{
    UseSkin use (Skin::space);
    const auto syncopate = typefaceFrom (BinaryData::SyncopateBold_ttf, BinaryData::SyncopateBold_ttfSize);
    const auto reference = juce::Font (syncopate).withHeight (22.0f * 0.72f).withExtraKerningFactor (0.18f);

    EXPECT_TRUE (ovra::test::sameImages (textImage (LookAndFeel::heading (22.0f)), textImage (reference), "heading-vs-syncopate"));
}

//==============================================================================
TEST (LookAndFeelColours, ApplyColoursMapsThePaletteOntoTheFrameworkIds)
{
    struct Row { int id; juce::Colour ovra::Palette::* field; };

    const Row rows[] {
        { juce::ResizableWindow::backgroundColourId,        &ovra::Palette::background },
        { juce::PopupMenu::backgroundColourId,              &ovra::Palette::inset },
        { juce::PopupMenu::textColourId,                    &ovra::Palette::text },
        { juce::PopupMenu::headerTextColourId,              &ovra::Palette::muted },
        { juce::PopupMenu::highlightedBackgroundColourId,   &ovra::Palette::accent },
        { juce::PopupMenu::highlightedTextColourId,         &ovra::Palette::inset },
        { juce::TooltipWindow::backgroundColourId,          &ovra::Palette::inset },
        { juce::TooltipWindow::textColourId,                &ovra::Palette::text },
        { juce::AlertWindow::backgroundColourId,            &ovra::Palette::surface },
        { juce::AlertWindow::textColourId,                  &ovra::Palette::text },
        { juce::TextEditor::backgroundColourId,             &ovra::Palette::inset },
        { juce::TextEditor::textColourId,                   &ovra::Palette::text },
        { juce::TextEditor::outlineColourId,                &ovra::Palette::track },
        { juce::TextEditor::focusedOutlineColourId,         &ovra::Palette::accent },
        { juce::TextButton::buttonColourId,                 &ovra::Palette::raised },
        { juce::TextButton::textColourOffId,                &ovra::Palette::text },
        { juce::BubbleComponent::backgroundColourId,        &ovra::Palette::inset },
        { juce::BubbleComponent::outlineColourId,           &ovra::Palette::line },
    };

    UseSkin use (Skin::ovra);
    LookAndFeel lookAndFeel;

    for (const auto skin : { Skin::ovra, Skin::space })
    {
        ovra::currentSkin() = skin;
        lookAndFeel.applyColours();
        const auto& palette = ovra::getPalette (skin);

        for (const auto& row : rows)
            EXPECT_EQ (lookAndFeel.findColour (row.id), palette.*row.field)
                << ovra::test::nameOf (skin) << " id 0x" << juce::String::toHexString (row.id);
    }

    // The examples, by value.
    ovra::currentSkin() = Skin::ovra;
    lookAndFeel.applyColours();
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xffe55c2bu);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff242320u);

    ovra::currentSkin() = Skin::space;
    lookAndFeel.applyColours();
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff3ee6ffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff0f1620u);
}

TEST (LookAndFeelColours, IdsOutsideTheTableKeepTheBaseClassValues)
{
    UseSkin use (Skin::ovra);
    LookAndFeel ours;
    juce::LookAndFeel_V4 base;

    for (const int id : { (int) juce::Slider::thumbColourId, (int) juce::Label::textColourId,
                          (int) juce::ScrollBar::thumbColourId, (int) juce::TextButton::buttonOnColourId,
                          (int) juce::ComboBox::backgroundColourId })
        EXPECT_EQ (ours.findColour (id), base.findColour (id)) << juce::String::toHexString (id);
}

TEST (LookAndFeelColours, EachInstanceMakesItsOwnSairaTypeface)
{
    const auto defaultSans = juce::Font (14.0f);

    juce::Typeface::Ptr first;
    {
        LookAndFeel lookAndFeel;
        first = lookAndFeel.getTypefaceForFont (defaultSans);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getName(), "Saira Condensed");
    }

    LookAndFeel second;
    const auto next = second.getTypefaceForFont (defaultSans);
    EXPECT_EQ (next->getName(), "Saira Condensed");
    EXPECT_NE (next, first);
}
