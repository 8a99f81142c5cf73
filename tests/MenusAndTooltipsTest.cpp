/*
 * Tests what ovra::LookAndFeel draws and measures for popup menus and tooltips, in both skins.
 * recordDrawing captures each draw call into a RecordingContext, and the tests check each drawn
 * item's kind, colour, bounds and text position. Tooltip sizes are derived by tipSize from
 * tooltipLayout plus a fixed padding. Placement is parameterised over areas and mouse points, and
 * the edge cases where the tip is pushed or cut are checked separately.
 */
#include "look/LookAndFeel.h"
#include "tests/support/Cases.h"
#include "tests/support/Drawing.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

#include <cmath>

using ovra::LookAndFeel;
using ovra::Skin;
using ovra::test::Drawn;
using ovra::test::RecordingContext;

namespace
{
    // Records into an area anchored at the origin with the given size.
    RecordingContext record (Skin skin, int width, int height, const std::function<void (LookAndFeel&, juce::Graphics&)>& draw)
    {
        return ovra::test::recordDrawing (skin, { 0, 0, width, height }, draw);
    }
}

TEST (PopupMenu, FillsWithInsetAndFramesItSquare)
{
    for (const auto skin : { Skin::space, Skin::ovra })
    {
        const auto& palette = ovra::getPalette (skin);
        const auto context = record (skin, 120, 80, [] (auto& lookAndFeel, auto& g) { lookAndFeel.drawPopupMenuBackground (g, 120, 80); });

        ASSERT_FALSE (context.drawn.empty());
        // The first drawn item must be the fill, covering the whole menu.
        EXPECT_EQ (context.drawn[0].bounds, juce::Rectangle<float> (0.0f, 0.0f, 120.0f, 80.0f));
        EXPECT_EQ (context.drawn[0].colour, palette.inset);

        // The frame: rectangles only (square corners), one unit wide, on the inside of the edge.
        juce::Rectangle<float> frame;
        // SPACE frames in its accent at alpha 76, OVRA in its line colour.
        const auto frameColour = skin == Skin::space ? palette.accent.withAlpha ((juce::uint8) 76) : palette.line;

        for (size_t i = 1; i < context.drawn.size(); ++i)
        {
            EXPECT_EQ (context.drawn[i].kind, Drawn::Kind::rect);
            EXPECT_EQ (context.drawn[i].colour, frameColour);
            // Each frame piece is a strip one unit wide or high; together their union must cover
            // exactly the bounds, so no strip lies outside the edge.
            EXPECT_TRUE (context.drawn[i].bounds.getWidth() == 1.0f || context.drawn[i].bounds.getHeight() == 1.0f);
            frame = frame.isEmpty() ? context.drawn[i].bounds : frame.getUnion (context.drawn[i].bounds);
        }

        EXPECT_EQ (frame, juce::Rectangle<float> (0.0f, 0.0f, 120.0f, 80.0f)) << ovra::test::nameOf (skin);
    }

    LookAndFeel lookAndFeel;
    // The menu's border is 4 and its font is the look and feel's font at height 15.
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 4);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont(), LookAndFeel::font (15.0f));
}

//==============================================================================
namespace
{
    const juce::String shortTip ("SKIN");

    // The text laid out with wrapping at 300, rounded up, plus 11 of padding on each side and 8
    // above and below. A layout 40.3 wide and 16.2 high gives 41 + 22 = 63 by 17 + 16 = 33.
    juce::Point<int> tipSize (const juce::String& text)
    {
        const auto layout = LookAndFeel::tooltipLayout (text, 300.0f);
        return { (int) std::ceil (layout.getWidth()) + 22, (int) std::ceil (layout.getHeight()) + 16 };
    }

    struct PlacementCase
    {
        const char* what;
        juce::Rectangle<int> area;
        juce::Point<int> mouse;
        bool toTheRight, below;
    };

    void PrintTo (const PlacementCase& c, std::ostream* os)     { *os << c.what; }

    // The centre is the area's position plus half its size, truncated, so both 900 and 901 wide
    // give 450. A mouse at or left of the centre puts the tip to the right, and a mouse at or
    // above it puts the tip below.
    const PlacementCase placements[] {
        { "on the centre: right and below",                 { 0, 0, 900, 600 }, { 450, 300 }, true,  true },
        { "one right of the centre: left",                  { 0, 0, 900, 600 }, { 451, 300 }, false, true },
        { "one below the centre: above",                    { 0, 0, 900, 600 }, { 450, 301 }, true,  false },
        { "odd sizes truncate the centre to (450, 300)",    { 0, 0, 901, 601 }, { 450, 300 }, true,  true },
        { "odd sizes, one past the truncated centre",       { 0, 0, 901, 601 }, { 451, 301 }, false, false },
        { "an area away from the origin",                   { 100, 50, 400, 200 }, { 300, 150 }, true, true },
        { "an area away from the origin, lower right",      { 100, 50, 400, 200 }, { 301, 151 }, false, false },
    };

    class TooltipPlacement : public ::testing::TestWithParam<PlacementCase> {};
}

TEST_P (TooltipPlacement, GoesAwayFromTheMouseTowardsTheMiddle)
{
    const auto& c = GetParam();
    LookAndFeel lookAndFeel;
    const auto size = tipSize (shortTip);

    const auto bounds = lookAndFeel.getTooltipBounds (shortTip, c.mouse, c.area);

    EXPECT_EQ (bounds.getWidth(), size.x);
    EXPECT_EQ (bounds.getHeight(), size.y);
    // To the right the tip starts 16 past the mouse; to the left its right edge ends 12 before it.
    EXPECT_EQ (bounds.getX(), c.toTheRight ? c.mouse.x + 16 : c.mouse.x - (size.x + 12));
    // Below, the tip starts 20 under the mouse; above, its bottom ends 8 over it.
    EXPECT_EQ (bounds.getY(), c.below ? c.mouse.y + 20 : c.mouse.y - (size.y + 8));
}

INSTANTIATE_TEST_SUITE_P (Cases, TooltipPlacement, ::testing::ValuesIn (placements), ovra::test::ByIndex());

TEST (Tooltip, IsPushedBackInsideOrCutToTheArea)
{
    LookAndFeel lookAndFeel;
    const auto size = tipSize (shortTip);

    // Left of the centre but too near the right edge to fit: pushed back so its right edge meets the area's.
    const juce::Rectangle<int> area (0, 0, 2 * size.x + 20, 400);
    // The centre is at size.x + 10, so the mouse is left of it and the tip goes right to x =
    // size.x + 25. Its right edge would be 2 * size.x + 25, 5 past the area, so the tip moves back
    // 5; y is 10 + 20 = 30.
    const auto pushed = lookAndFeel.getTooltipBounds (shortTip, { area.getCentreX() - 1, 10 }, area);
    EXPECT_EQ (pushed.getRight(), area.getRight());
    EXPECT_EQ (pushed.getY(), 30);
    EXPECT_EQ (pushed.getWidth(), size.x);

    // Near the bottom edge and above the centre? Only in a flat area: pushed up to fit.
    const juce::Rectangle<int> flat (0, 0, 800, size.y + 10);
    // The centre is at about half of size.y + 10, so a mouse at y 0 puts the tip below, at 20. Its
    // bottom, size.y + 20, passes the area's size.y + 10, so the tip is raised.
    const auto raised = lookAndFeel.getTooltipBounds (shortTip, { 10, 0 }, flat);
    EXPECT_EQ (raised.getBottom(), flat.getBottom());

    // Wider and higher than the area: cut to it, at its left and top edges.
    const juce::Rectangle<int> small (40, 30, size.x - 10, size.y - 4);
    const auto cut = lookAndFeel.getTooltipBounds (shortTip, { 45, 35 }, small);
    // The tip is 10 too wide and 4 too high, so it becomes exactly the area.
    EXPECT_EQ (cut, small);
}

TEST (Tooltip, IsOneLineHighForShortTextAndWrapsLongTextAt300)
{
    const auto oneLine = LookAndFeel::tooltipLayout (shortTip, 300.0f);
    EXPECT_EQ (oneLine.getNumLines(), 1);
    EXPECT_EQ (tipSize (shortTip).y, (int) std::ceil (oneLine.getHeight()) + 16);
    // Four letters take well under 60 units of text.
    EXPECT_LT (tipSize (shortTip).x, 22 + 60);

    const juce::String tip ("SKIN (SPACE / OVRA) and SIZE. You can also drag the bottom-right corner, "
                            "and the window keeps its proportions while you do.");
    const auto wrapped = LookAndFeel::tooltipLayout (tip, 300.0f);
    ASSERT_GE (wrapped.getNumLines(), 2);
    EXPECT_LE (wrapped.getWidth(), 300.0f);

    // Every line, not only the widest, must end within the wrap width.
    for (int i = 0; i < wrapped.getNumLines(); ++i)
        EXPECT_LE (wrapped.getLine (i).getLineBoundsX().getEnd(), 300.0f);
}

TEST (Tooltip, DrawsARoundedFrameAndTheTextInsetBy11And8)
{
    for (const auto skin : { Skin::space, Skin::ovra })
    {
        const auto& palette = ovra::getPalette (skin);
        const auto context = record (skin, 200, 40, [] (auto& lookAndFeel, auto& g) { lookAndFeel.drawTooltip (g, shortTip, 200, 40); });

        const auto paths = context.ofKind (Drawn::Kind::path);
        // Two paths: the rounded fill, then its frame.
        ASSERT_EQ (paths.size(), 2u);

        // The fill is the inset at alpha 247 and covers the whole tooltip.
        EXPECT_EQ (paths[0].colour, palette.inset.withAlpha ((juce::uint8) 247));
        EXPECT_EQ (paths[0].bounds, juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 40.0f));
        // Corner 3 in SPACE, 6 in OVRA: one unit in from the corner is inside only the smaller rounding.
        EXPECT_EQ (paths[0].path.contains (1.0f, 1.0f), skin == Skin::space);

        EXPECT_EQ (paths[1].colour, skin == Skin::space ? palette.accent.withAlpha ((juce::uint8) 128)
                                                        : palette.line.brighter (0.2f));

        const auto text = context.findText (shortTip);
        ASSERT_TRUE (text.has_value());
        // The text starts 11 in and its baseline sits 8 down plus the ascent of the 13.5 font, the
        // same padding tipSize adds.
        EXPECT_FLOAT_EQ (text->start.x, 11.0f);
        EXPECT_NEAR (text->start.y, 8.0f + LookAndFeel::font (13.5f).getAscent(), 0.01f);
        EXPECT_EQ (text->colour, palette.text);
    }
}
