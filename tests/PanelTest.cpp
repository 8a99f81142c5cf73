/*
 * Tests LookAndFeel::drawPanel for both skins by recording what it draws into a 1000 by 1000 area
 * and checking the paths, rects and text runs it makes. SPACE draws a gradient body, a faint
 * outline, corner brackets, a square marker and a Syncopate title. OVRA draws a flat surface, a
 * line and a muted Saira Condensed title with no marker. In both skins the title row ends at the
 * same fixed width, and SPACE's title starts 11 further right. roundedBy tells the two corner
 * radii apart and expectNear compares rectangles field by field.
 */
#include "look/Legible.h"
#include "look/LookAndFeel.h"
#include "tests/support/Drawing.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

using ovra::LookAndFeel;
using ovra::Skin;
using ovra::test::Drawn;
using ovra::test::RecordingContext;

namespace
{
    // Spans x 20 to 900 and y 206 to 288.
    const juce::Rectangle<float> listPanel (20.0f, 206.0f, 880.0f, 82.0f);

    RecordingContext drawPanel (Skin skin, juce::Rectangle<float> bounds, const juce::String& title)
    {
        return ovra::test::recordDrawing (skin, { 0, 0, 1000, 1000 },
                                          [&] (auto&, auto& g) { LookAndFeel::drawPanel (g, bounds, title); });
    }

    bool roundedBy (const juce::Path& path, juce::Rectangle<float> r, float corner)
    {
        // A point one unit in from the corner lies inside a corner of 3 and outside a corner of 6.
        const auto probe = r.getTopLeft() + juce::Point<float> (1.0f, 1.0f);
        // Works only to tell a corner of 3 from one of 6; the threshold 3.5 lies between them.
        return path.contains (probe) == (corner < 3.5f);
    }

    void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 0.01f)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << actual.toString();
        EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << actual.toString();
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << actual.toString();
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << actual.toString();
    }
}

TEST (Panel, SpaceDrawsAGradientBodyAFaintOutlineAndFourCornerBrackets)
{
    const auto context = drawPanel (Skin::space, listPanel, "02  THIS COMPUTER");
    const auto& palette = ovra::getPalette (Skin::space);
    const auto paths = context.ofKind (Drawn::Kind::path);
    ASSERT_GE (paths.size(), 3u);

    // Body: a straight-down gradient over the whole bounds, corners of 3.
    const auto& body = paths[0];
    expectNear (body.bounds, listPanel);
    ASSERT_TRUE (body.gradient.has_value());
    EXPECT_FALSE (body.gradient->isRadial);
    EXPECT_EQ (body.gradient->point1, juce::Point<float> (20.0f, 206.0f));
    // Same x, from the top at 206 to the bottom at 206 + 82 = 288, so the gradient runs straight
    // down.
    EXPECT_EQ (body.gradient->point2, juce::Point<float> (20.0f, 288.0f));
    EXPECT_EQ (body.gradient->getColour (0), palette.surface.brighter (0.06f).withAlpha ((juce::uint8) 235));
    EXPECT_EQ (body.gradient->getColour (1), palette.inset.withAlpha ((juce::uint8) 235));
    EXPECT_TRUE (roundedBy (body.path, listPanel, 3.0f));

    // Outline: the bounds less half a unit, stroked 1 wide, in the accent at alpha 36.
    const auto& outline = paths[1];
    EXPECT_EQ (outline.colour, palette.accent.withAlpha ((juce::uint8) 36));
    // A one-wide stroke centred half a unit in reaches the full bounds again, give or take the
    // stroke's joins, hence the wider tolerance.
    expectNear (outline.bounds, listPanel, 0.05f);

    // Brackets: arms of 12 at each corner, nothing along the middle of an edge.
    const auto& brackets = paths[2];
    EXPECT_EQ (brackets.colour, palette.accent.withAlpha ((juce::uint8) 166));
    // The outline's own line, half a unit in, where the brackets start.
    const auto q = listPanel.reduced (0.5f);

    for (const auto corner : { q.getTopLeft(), q.getTopRight(), q.getBottomLeft(), q.getBottomRight() })
    {
        // The left corners are at x 20.5 and the right ones at 899.5, so a threshold of 100 sorts
        // them. The top is at y 206.5 and the bottom at 287.5, so 250 sorts those.
        const auto inwardX = corner.x < 100.0f ? 6.0f : -6.0f;
        const auto inwardY = corner.y < 250.0f ? 6.0f : -6.0f;
        EXPECT_TRUE (brackets.path.contains (corner.x + inwardX, corner.y)) << corner.toString();
        EXPECT_TRUE (brackets.path.contains (corner.x, corner.y + inwardY)) << corner.toString();
        // 18 in lies past an arm of 12, while 6 in lies on it.
        EXPECT_FALSE (brackets.path.contains (corner.x + 3.0f * inwardX, corner.y)) << corner.toString();
    }

    EXPECT_FALSE (brackets.path.contains (q.getCentreX(), q.getY()));
}

TEST (Panel, SpaceTitleHasAMarkerAndSyncopateTextElevenFurtherRight)
{
    const auto context = drawPanel (Skin::space, listPanel, "02  THIS COMPUTER");
    const auto& palette = ovra::getPalette (Skin::space);

    const auto rects = context.ofKind (Drawn::Kind::rect);
    ASSERT_EQ (rects.size(), 1u);
    // The marker is a 4 by 4 square at x 36, 16 in from the panel's left of 20.
    EXPECT_EQ (rects[0].bounds, juce::Rectangle<float> (36.0f, 225.0f, 4.0f, 4.0f));
    EXPECT_EQ (rects[0].colour, palette.accent);

    const auto title = context.findText ("02  THIS COMPUTER");
    ASSERT_TRUE (title.has_value());
    // 11 right of the marker's 36.
    EXPECT_FLOAT_EQ (title->start.x, 47.0f);
    EXPECT_EQ (title->font.getTypefacePtr()->getName(), "Syncopate");
    EXPECT_FLOAT_EQ (title->font.getHeight(), 14.0f / 1.617f);
    EXPECT_EQ (title->colour, palette.text.withAlpha ((juce::uint8) 191));
}

TEST (Panel, OvraDrawsAFlatSurfaceALineAndAMutedTitleWithoutMarker)
{
    const auto context = drawPanel (Skin::ovra, listPanel, "02  THIS COMPUTER");
    const auto& palette = ovra::getPalette (Skin::ovra);
    const auto paths = context.ofKind (Drawn::Kind::path);
    ASSERT_EQ (paths.size(), 2u);

    EXPECT_EQ (paths[0].colour, palette.surface);
    EXPECT_FALSE (paths[0].gradient.has_value());
    expectNear (paths[0].bounds, listPanel);
    EXPECT_TRUE (roundedBy (paths[0].path, listPanel, 6.0f));
    EXPECT_EQ (paths[1].colour, palette.line);

    EXPECT_TRUE (context.ofKind (Drawn::Kind::rect).empty());

    const auto title = context.findText ("02  THIS COMPUTER");
    ASSERT_TRUE (title.has_value());
    // OVRA puts the title at 36, where SPACE puts its marker.
    EXPECT_FLOAT_EQ (title->start.x, 36.0f);
    EXPECT_EQ (title->font.getTypefacePtr()->getName(), "Saira Condensed");
    EXPECT_FLOAT_EQ (title->font.getHeight(), 14.0f);
    EXPECT_EQ (title->colour, ovra::legible::reach (palette.muted, palette.surface, 5.0f));
}

TEST (Panel, AnEmptyTitleDrawsTheBodyAlone)
{
    for (const auto skin : { Skin::space, Skin::ovra })
    {
        const auto context = drawPanel (skin, listPanel, {});
        EXPECT_TRUE (context.ofKind (Drawn::Kind::glyph).empty()) << ovra::test::nameOf (skin);
        EXPECT_TRUE (context.ofKind (Drawn::Kind::rect).empty()) << ovra::test::nameOf (skin);
        // SPACE keeps body, outline and brackets; OVRA keeps body and line.
        EXPECT_EQ (context.ofKind (Drawn::Kind::path).size(), skin == Skin::space ? 3u : 2u);
    }
}

TEST (Panel, ALongTitleIsCutWithAnEllipsisAtTheFixedRowWidth)
{
    const juce::String longTitle ("A TITLE FAR TOO LONG TO FIT INTO THE ROW OF TWO HUNDRED AND SIXTY UNITS, WHATEVER THE PANEL");

    for (const auto skin : { Skin::space, Skin::ovra })
    {
        const auto context = drawPanel (skin, listPanel, longTitle);
        const auto runs = context.texts();
        ASSERT_EQ (runs.size(), 1u);
        // Exactly one text run, cut short and ending in an ellipsis.
        EXPECT_TRUE (runs[0].text.endsWith ("...")) << runs[0].text;

        const auto glyphs = context.ofKind (Drawn::Kind::glyph);
        // Both skins end the text where the 260-wide row ends: the SPACE text starts 11 later and is 11 narrower.
        EXPECT_LT (glyphs.back().origin.x, 36.0f + 260.0f);
        EXPECT_GT (glyphs.back().origin.x, 36.0f + 200.0f);
    }
}

TEST (Panel, SmallPanelsKeepBracketArmsOf12)
{
    // Only half a unit high, so the outline's line, reduced by 0.5, has zero height.
    const auto tiny = drawPanel (Skin::space, { 10.0f, 10.0f, 10.0f, 0.5f }, {});
    const auto paths = tiny.ofKind (Drawn::Kind::path);
    ASSERT_EQ (paths.size(), 3u);

    // The outline collapses to zero height at y + 0.5; the arms still reach 12 from it.
    EXPECT_GE (paths[2].bounds.getRight(), 10.5f + 12.0f);
    // The right corner is at 19.5, so an arm of 12 reaching left ends at 7.5 or further; the check
    // allows up to 8.5.
    EXPECT_LE (paths[2].bounds.getX(), 10.5f - 12.0f + 10.0f);
    EXPECT_GE (paths[2].bounds.getBottom(), 10.5f + 12.0f);
}
