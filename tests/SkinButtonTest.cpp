/*
 * Tests SkinButton's fixed name and tooltip and how it paints. paintButton sizes the button, puts
 * it in the normal or mouse-over state, paints it into a RecordingContext and keeps only the path
 * drawings. The tests then check a centred 14 x 14 ring with its right half filled, and the colour
 * of both paths in each skin and state.
 */
#include "look/SkinButton.h"
#include "tests/support/RecordingContext.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

using ovra::Skin;
using ovra::test::Drawn;
using ovra::test::RecordingContext;
using ovra::test::UseSkin;

namespace
{
    // The context's clip is exactly the button's bounds. Only paths are kept, so fills or
    // rectangles the button might also draw are not checked here.
    std::vector<Drawn> paintButton (ovra::SkinButton& button, int width, int height, bool over)
    {
        button.setSize (width, height);
        button.setState (over ? juce::Button::buttonOver : juce::Button::buttonNormal);

        RecordingContext context ({ 0, 0, width, height });
        juce::Graphics g (context);
        button.paintEntireComponent (g, false);
        return context.ofKind (Drawn::Kind::path);
    }
}

TEST (SkinButton, IsNamedSkinAndExplainsItself)
{
    ovra::SkinButton button;
    EXPECT_EQ (button.getName(), "skin");
    EXPECT_EQ (button.getTooltip(), "SKIN (SPACE / OVRA) and SIZE. You can also drag the bottom-right corner.");
}

TEST (SkinButton, DrawsACentredRingWithItsRightHalfFilled)
{
    // The box's origin is half of each spare dimension. For 26 wide that is (26 - 14) / 2 = 6, for
    // 27 it is 6.5, and for a 10 x 8 button it is -2 and -3. The box stays centred even when it
    // overflows the button.
    const struct { int width, height; float x, y; } sizes[] { { 26, 26, 6.0f, 6.0f }, { 27, 26, 6.5f, 6.0f }, { 10, 8, -2.0f, -3.0f } };

    for (const auto& size : sizes)
    {
        ovra::SkinButton button;
        const auto paths = paintButton (button, size.width, size.height, false);
        ASSERT_EQ (paths.size(), 2u);

        const juce::Rectangle<float> box (size.x, size.y, 14.0f, 14.0f);

        // The ring: the 14 x 14 box stroked 1.3 wide.
        EXPECT_NEAR (paths[0].bounds.getX(), box.getX() - 0.65f, 0.01f);
        // A 1.3-wide stroke spreads 0.65 beyond each edge, so the ring's bounds are 14 + 1.3 wide.
        EXPECT_NEAR (paths[0].bounds.getWidth(), 14.0f + 1.3f, 0.01f);
        EXPECT_NEAR (paths[0].bounds.getY(), box.getY() - 0.65f, 0.01f);

        // The filled half: from the centre line to the right edge, full height.
        EXPECT_NEAR (paths[1].bounds.getX(), box.getCentreX(), 0.01f);
        EXPECT_NEAR (paths[1].bounds.getRight(), box.getRight(), 0.01f);
        EXPECT_NEAR (paths[1].bounds.getHeight(), 14.0f, 0.01f);
    }
}

TEST (SkinButton, IsMutedAndLightsUpInTheTextColourWhenHighlighted)
{
    // The expected values match each palette's muted entry when the mouse is not over the button
    // and its text entry when it is, as the palette test lists them.
    const struct { Skin skin; bool over; juce::uint32 colour; } rows[] {
        { Skin::space, false, 0xff5f7a8f },
        { Skin::space, true,  0xffdcf4ff },
        { Skin::ovra,  false, 0xff77756b },
        { Skin::ovra,  true,  0xffefeee9 },
    };

    for (const auto& row : rows)
    {
        UseSkin use (row.skin);
        ovra::SkinButton button;

        for (const auto& path : paintButton (button, 26, 26, row.over))
            EXPECT_EQ (path.colour.getARGB(), row.colour) << ovra::test::nameOf (row.skin) << (row.over ? " over" : "");
    }
}
