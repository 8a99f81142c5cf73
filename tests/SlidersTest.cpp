/*
 * Tests LookAndFeel's drawing of linear and rotary sliders. Every call is recorded into a
 * RecordingContext, and each recorded item is compared in order by kind, colour and geometry.
 * Linear cases check the track, the space skin's glow and centre tick, the value span and the
 * thumb. Rotary cases check the space tick ring, the arcs, the knob and the pointer in each skin,
 * using the Sizes tables as offsets from the radius. Later tests check the highlight while the
 * mouse is over a slider, and sizes too small for some parts to be drawn.
 */
#include "look/LookAndFeel.h"
#include "tests/support/Cases.h"
#include "tests/support/Desk.h"
#include "tests/support/Drawing.h"
#include "tests/support/RecordingContext.h"
#include "tests/support/Shapes.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

#include <cmath>

using ovra::LookAndFeel;
using ovra::Skin;
using ovra::test::Drawn;
using ovra::test::RecordingContext;

namespace
{
    // Room for everything the cases draw, including what reaches beyond the slider's area.
    RecordingContext record (Skin skin, const std::function<void (LookAndFeel&, juce::Graphics&)>& draw)
    {
        // The recorded area runs from -100 to 300 on both axes, so a span or thumb drawn past the
        // slider's own area is still recorded.
        return ovra::test::recordDrawing (skin, { -100, -100, 400, 400 }, draw);
    }

    ::testing::AssertionResult isShape (const Drawn& drawn, Drawn::Kind kind, juce::Colour colour, const juce::Path& shape)
    {
        // Returns an AssertionResult so that EXPECT_TRUE prints which check failed. Kind and
        // colour are compared first; then paths are compared by shape and rectangles by exact
        // bounds.
        if (drawn.kind != kind)
            return ::testing::AssertionFailure() << "drawn as another kind of thing, at " << drawn.bounds.toString();

        if (drawn.colour != colour)
            return ::testing::AssertionFailure() << "colour " << drawn.colour.toDisplayString (true) << " instead of " << colour.toDisplayString (true);

        if (kind == Drawn::Kind::path && ! ovra::test::sameShape (drawn.path, shape))
            return ::testing::AssertionFailure() << "shape at " << drawn.bounds.toString() << " instead of " << shape.getBounds().toString();

        if (kind == Drawn::Kind::rect && drawn.bounds != shape.getBounds())
            return ::testing::AssertionFailure() << "rectangle " << drawn.bounds.toString() << " instead of " << shape.getBounds().toString();

        return ::testing::AssertionSuccess();
    }

    // Wraps a rectangle in a path so isShape takes one shape argument for both kinds.
    juce::Path rect (juce::Rectangle<float> area)
    {
        juce::Path path;
        path.addRectangle (area);
        return path;
    }
}

//==============================================================================
namespace
{
    // Every linear case draws into this rectangle, whose middle line is at y 35.
    const juce::Rectangle<int> bar (10, 20, 200, 30);

    // One linear slider drawing: its range, the thumb's x, its style, and the accent span expected
    // from spanX over spanWidth. centreTick is whether the space skin marks the bar's middle.
    struct LinearCase
    {
        const char* what;
        double minimum, maximum;
        float thumb;
        juce::Slider::SliderStyle style;
        float spanX, spanWidth;
        bool centreTick;
    };

    void PrintTo (const LinearCase& c, std::ostream* os)    { *os << c.what; }

    constexpr auto horizontal = juce::Slider::LinearHorizontal;

    // The span runs from the bar's left end (x 10) to the thumb when the range starts at 0. For a
    // range on both sides of 0 it runs from the bar's middle, 10 + 200 / 2 = 110, to the thumb. So
    // thumb 60 with -1 to 1 gives 60 to 110, a width of 50. For -2 to 8 the span starts at 110,
    // not at the value 0's x of 10 + 0.2 * 200 = 50.
    const LinearCase linearCases[] {
        { "0 to 10: from the left end",                         0.0, 10.0, 60.0f,  horizontal, 10.0f,  50.0f,  false },
        { "0 to 10, thumb at the left end: an empty span",      0.0, 10.0, 10.0f,  horizontal, 10.0f,  0.0f,   false },
        { "0 to 10, thumb beyond the bar: not clamped",         0.0, 10.0, 230.0f, horizontal, 10.0f,  220.0f, false },
        { "-1 to 1, thumb left of the middle",                  -1.0, 1.0, 60.0f,  horizontal, 60.0f,  50.0f,  true },
        { "-1 to 1, thumb right of the middle",                 -1.0, 1.0, 170.0f, horizontal, 110.0f, 60.0f,  true },
        { "-1 to 1, thumb at the middle: an empty span",        -1.0, 1.0, 110.0f, horizontal, 110.0f, 0.0f,   true },
        { "-2 to 8: from the middle, not from the value 0",     -2.0, 8.0, 160.0f, horizontal, 110.0f, 50.0f,  true },
        { "vertical: the same horizontal bar",                  0.0, 10.0, 40.0f,  juce::Slider::LinearVertical,     10.0f, 30.0f, false },
        { "two values: one thumb, at the slider position",      0.0, 10.0, 80.0f,  juce::Slider::TwoValueHorizontal, 10.0f, 70.0f, false },
    };

    class LinearSlider : public ::testing::TestWithParam<LinearCase> {};
}

TEST_P (LinearSlider, DrawsTrackSpanAndThumbInOrder)
{
    const auto& c = GetParam();
    // The slider supplies only the style and range here; the thumb position is passed directly to
    // drawLinearSlider.
    juce::Slider slider (c.style, juce::Slider::NoTextBox);
    slider.setRange (c.minimum, c.maximum);

    for (const auto skin : { Skin::space, Skin::ovra })
    {
        SCOPED_TRACE (ovra::test::nameOf (skin));
        const auto& palette = ovra::getPalette (skin);

        // The minimum and maximum thumb positions (30 and 150) must draw nothing.
        const auto drawn = record (skin, [&] (auto& lookAndFeel, auto& g)
        {
            lookAndFeel.drawLinearSlider (g, bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), c.thumb, 30.0f, 150.0f, c.style, slider);
        }).drawn;

        // The track's thickness t is 2 in space and 3 in ovra, centred on y 35, so its top is at
        // 34 or 33.5.
        const auto t = skin == Skin::space ? 2.0f : 3.0f;
        const juce::Rectangle<float> span (c.spanX, 35.0f - t / 2.0f, c.spanWidth, t);
        size_t i = 0;

        ASSERT_GE (drawn.size(), 3u);
        // The track spans the full 200-wide bar, rounded with radius t / 2, and is always drawn
        // first.
        EXPECT_TRUE (isShape (drawn[i++], Drawn::Kind::path, palette.track,
                              ovra::test::roundedRectangle ({ 10.0f, 35.0f - t / 2.0f, 200.0f, t }, t / 2.0f))) << "track";

        if (skin == Skin::space)
        {
            // Space draws a track, glow, span and thumb, plus the tick for ranges around 0; ovra
            // draws only a track, span and thumb.
            ASSERT_EQ (drawn.size(), c.centreTick ? 5u : 4u);
            // The glow is 8 tall, from 35 - 4 = 31, with a corner radius of 3, in accent at alpha
            // 51, and covers the same x range as the span.
            EXPECT_TRUE (isShape (drawn[i++], Drawn::Kind::path, palette.accent.withAlpha ((juce::uint8) 51),
                                  ovra::test::roundedRectangle ({ c.spanX, 31.0f, c.spanWidth, 8.0f }, 3.0f))) << "glow";

            if (c.centreTick)
            {
                // A 1-wide muted rectangle centred on x 110, from y 30 to 40.
                EXPECT_TRUE (isShape (drawn[i++], Drawn::Kind::rect, palette.muted, rect ({ 109.5f, 30.0f, 1.0f, 10.0f }))) << "tick";
            }
        }
        else
        {
            ASSERT_EQ (drawn.size(), 3u);
        }

        EXPECT_TRUE (isShape (drawn[i++], Drawn::Kind::path, palette.accent, ovra::test::roundedRectangle (span, t / 2.0f))) << "span";

        if (skin == Skin::space)
            EXPECT_TRUE (isShape (drawn[i++], Drawn::Kind::rect, palette.text, rect ({ c.thumb - 1.5f, 29.0f, 3.0f, 12.0f }))) << "thumb";
        else
            EXPECT_TRUE (isShape (drawn[i++], Drawn::Kind::path, palette.text, ovra::test::ellipse ({ c.thumb - 4.5f, 30.5f, 9.0f, 9.0f }))) << "thumb";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, LinearSlider, ::testing::ValuesIn (linearCases), ovra::test::ByIndex());

//==============================================================================
namespace
{
    /** A rotary slider's sizes in one skin and size class, as offsets from the radius r. */
    struct Sizes
    {
        int divisions;                      // of the tick ring; none in the OVRA skin
        float arcInset, trackWidth, glowWidth, valueWidth, knobInset;
        float pointer;                      // the dot's diameter, or the pointer line's thickness
    };

    // Space uses 24 or 36 tick divisions and a glow; ovra has neither. Each inset is subtracted
    // from the radius, so in the small space class the arcs sit at r - 9 and the knob at r - 15.
    const Sizes spaceSmall { 24, 9.0f,  1.0f, 7.0f, 2.0f,  15.0f, 4.0f };
    const Sizes spaceLarge { 36, 11.0f, 1.0f, 9.0f, 2.5f,  19.0f, 5.0f };
    const Sizes ovraSmall  { 0,  1.5f,  2.0f, 0.0f, 2.0f,  6.0f,  1.8f };
    const Sizes ovraLarge  { 0,  1.5f,  3.0f, 0.0f, 3.0f,  7.0f,  2.5f };

    constexpr auto pi = juce::MathConstants<float>::pi;

    // The inputs come first: area through enabled. The rest are expectations: size class, centre,
    // radius, whether a value arc is drawn, its angles and the lit tick range.
    struct RotaryCase
    {
        const char* what;
        juce::Rectangle<int> area;
        float position, start, end;
        bool bipolar, enabled;

        bool large;
        juce::Point<float> centre;
        float radius;
        bool valueArc;
        float arcFrom, arcTo;               // the value arc's angles, the smaller first
        int firstLit, lastLit;              // the SPACE ticks lit, by index; -1 for none
    };

    void PrintTo (const RotaryCase& c, std::ostream* os)    { *os << c.what; }

    const juce::Rectangle<int> square56 (0, 0, 60, 60);

    // The radius is half the area's smaller side, minus 2, and the centre is the area's centre. So
    // 60 gives 28, 61 gives 28.5, and {5,7,100,61} gives centre (55, 37.5). A diameter of 56 or
    // less is the small class. The value angle is start + position * (end - start): 0.75 gives
    // -2.5 + 3.75 = 1.25, and 0.0021 gives an arc of 0.0105 rad, just over the 0.01 threshold. A
    // tick is lit once the value is within about 0.0005 rad of it, but not 0.002 rad short.
    // Bipolar arcs start at the middle angle, where tick 12 sits.
    const RotaryCase rotaryCases[] {
        { "diameter 56: the small class",           square56, 0.75f, -2.5f, 2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, true, -2.5f, 1.25f, 0, 18 },
        { "diameter 57: the large class",           { 0, 0, 61, 61 }, 0.75f, -2.5f, 2.5f, false, true,
          true, { 30.5f, 30.5f }, 28.5f, true, -2.5f, 1.25f, 0, 27 },
        { "not square, away from the origin",       { 5, 7, 100, 61 }, 0.75f, -2.5f, 2.5f, false, true,
          true, { 55.0f, 37.5f }, 28.5f, true, -2.5f, 1.25f, 0, 27 },
        { "position 0: no arc, the first tick lit", square56, 0.0f, -2.5f, 2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, false, 0.0f, 0.0f, 0, 0 },
        { "within 0.01 of the origin: no arc",      square56, 0.0019f, -2.5f, 2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, false, 0.0f, 0.0f, 0, 0 },
        { "just over 0.01 from the origin: an arc", square56, 0.0021f, -2.5f, 2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, true, -2.5f, -2.4895f, 0, 0 },
        { "a value 0.0005 short of a tick lights it",  square56, 0.7499f, -2.5f, 2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, true, -2.5f, 1.2495f, 0, 18 },
        { "a value 0.002 short of a tick does not",    square56, 0.7496f, -2.5f, 2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, true, -2.5f, 1.248f, 0, 17 },
        { "bipolar at 0.5: no arc, the middle lit", square56, 0.5f, -2.5f, 2.5f, true, true,
          false, { 30.0f, 30.0f }, 28.0f, false, 0.0f, 0.0f, 12, 12 },
        { "bipolar at 0.25: up to the middle",      square56, 0.25f, -2.5f, 2.5f, true, true,
          false, { 30.0f, 30.0f }, 28.0f, true, -1.25f, 0.0f, 6, 12 },
        { "bipolar at 0.75: from the middle",       square56, 0.75f, -2.5f, 2.5f, true, true,
          false, { 30.0f, 30.0f }, 28.0f, true, 0.0f, 1.25f, 12, 18 },
        { "disabled: muted, nothing lit",           square56, 0.75f, -2.5f, 2.5f, false, false,
          false, { 30.0f, 30.0f }, 28.0f, true, -2.5f, 1.25f, -1, -1 },
        { "start above end",                        square56, 0.25f, 2.5f, -2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, true, 1.25f, 2.5f, 0, 6 },
        { "position 1.25: beyond the end",          square56, 1.25f, -2.5f, 2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, true, -2.5f, 3.75f, 0, 24 },
        { "position -0.2: before the start",        square56, -0.2f, -2.5f, 2.5f, false, true,
          false, { 30.0f, 30.0f }, 28.0f, true, -3.5f, -2.5f, 0, 0 },
        { "the framework's default angles",         { 0, 0, 80, 80 }, 0.5f, 1.2f * pi, 2.8f * pi, false, true,
          true, { 40.0f, 40.0f }, 38.0f, true, 1.2f * pi, 2.0f * pi, 0, 18 },
    };

    // JUCE measures the angle clockwise from twelve o'clock.
    juce::Point<float> at (juce::Point<float> centre, float radius, float angle)
    {
        return centre.getPointOnCircumference (radius, angle);
    }

    /** The stroke of an arc from one angle to another: every vertex within half its width of the
        radius and both edges reached; the angles between covered, and its ends cut square or rounded,
        as seen a little way past each end; the outline starting beside the `from` end.
    */
    void expectArc (const Drawn& drawn, juce::Point<float> centre, float radius, float width,
                    float from, float to, bool roundEnds)
    {
        // The stroke's nearest and farthest points from the centre must lie half the width inside
        // and outside the arc's radius.
        const auto extent = ovra::test::radialExtent (drawn.path, centre);
        EXPECT_NEAR (extent.getStart(), radius - width / 2.0f, 0.05f) << "inner edge";
        EXPECT_NEAR (extent.getEnd(), radius + width / 2.0f, 0.05f) << "outer edge";

        EXPECT_LE (ovra::test::firstPoint (drawn.path).getDistanceFrom (at (centre, radius, from)), width / 2.0f + 0.01f)
            << "does not start at " << from;

        // The probes sit a small inset inside each end. The inset is capped at a quarter of the
        // span, so a 0.0105 rad arc is probed 0.0026 rad from its ends.
        const auto lo = juce::jmin (from, to), hi = juce::jmax (from, to);
        const auto inset = juce::jmin (0.02f, (hi - lo) / 4.0f);

        for (const auto angle : { lo + inset, (lo + hi) / 2.0f, hi - inset })
            EXPECT_TRUE (drawn.path.contains (at (centre, radius, angle))) << "not covered at " << angle;

        // Along the arc's middle line, 0.3 past a square end is outside; a round cap reaches half
        // the width past the end.
        const auto cap = roundEnds ? width / 2.0f : 0.0f;

        // Skips the end checks when the probes past both ends would meet around the circle. For
        // example, the small space track spans 5 rad at radius 19, and 5 + 0.6 / 19 is under 2π,
        // so it is checked.
        if (hi - lo + 2.0f * (cap + 0.3f) / radius >= 2.0f * pi)
            return;     // past one end is within the other

        for (const auto direction : { -1.0f, 1.0f })
        {
            const auto end = direction < 0.0f ? lo : hi;
            // Distances along the arc are turned into angles by dividing by the radius.
            EXPECT_FALSE (drawn.path.contains (at (centre, radius, end + direction * (cap + 0.3f) / radius))) << "covered past " << end;

            // Only a cap wider than 0.3 leaves room for a point beyond the arc's end that the cap
            // must still cover.
            if (cap > 0.3f)
            {
                EXPECT_TRUE (drawn.path.contains (at (centre, radius, end + direction * (cap - 0.3f) / radius))) << "no round end at " << end;
            }
        }
    }

    /** A circle outlined 1 wide, centred on its radius. */
    void expectRing (const Drawn& drawn, juce::Point<float> centre, float radius)
    {
        // Bounds half a unit outside the radius mean a 1-wide stroke. The point 0.7 inside must
        // stay uncovered, which shows the ring is an outline, not a fill.
        const juce::Rectangle<float> outer (centre.x - radius - 0.5f, centre.y - radius - 0.5f, 2.0f * radius + 1.0f, 2.0f * radius + 1.0f);
        EXPECT_NEAR (drawn.bounds.getX(), outer.getX(), 0.01f);
        EXPECT_NEAR (drawn.bounds.getWidth(), outer.getWidth(), 0.01f);
        EXPECT_NEAR (drawn.bounds.getY(), outer.getY(), 0.01f);
        EXPECT_NEAR (drawn.bounds.getHeight(), outer.getHeight(), 0.01f);

        for (const auto angle : { 0.0f, 1.0f, 2.5f, 4.0f })
        {
            EXPECT_TRUE (drawn.path.contains (at (centre, radius, angle)));
            EXPECT_FALSE (drawn.path.contains (at (centre, radius - 0.7f, angle)));
        }
    }

    /** A straight line drawn along the ray at this angle, between two radii, with this thickness. */
    void expectSpoke (const Drawn& drawn, juce::Point<float> centre, float angle, float from, float to, float thickness)
    {
        const auto spoke = ovra::test::alongRay (drawn.path, centre, angle);
        EXPECT_NEAR (spoke.from, from, 0.01f);
        EXPECT_NEAR (spoke.to, to, 0.01f);
        EXPECT_NEAR (spoke.halfWidth, thickness / 2.0f, 0.01f);
    }

    RecordingContext drawRotary (Skin skin, const RotaryCase& c, juce::Slider& slider)
    {
        return record (skin, [&] (auto& lookAndFeel, auto& g)
        {
            lookAndFeel.drawRotarySlider (g, c.area.getX(), c.area.getY(), c.area.getWidth(), c.area.getHeight(),
                                          c.position, c.start, c.end, slider);
        });
    }

    class RotarySlider : public ::testing::TestWithParam<RotaryCase>
    {
    protected:
        // The constructor reads the case, so every test body sees a slider already marked bipolar
        // or not, and enabled or not.
        RotarySlider()
        {
            slider.getProperties().set ("bipolar", GetParam().bipolar);
            slider.setEnabled (GetParam().enabled);
        }

        juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    };
}

TEST_P (RotarySlider, SpaceDrawsTicksArcsKnobAndDot)
{
    const auto& c = GetParam();
    const auto& palette = ovra::getPalette (Skin::space);
    const auto& sizes = c.large ? spaceLarge : spaceSmall;
    const auto drawn = drawRotary (Skin::space, c, slider).drawn;

    // A tick for every division plus one at the end: 25 for small and 37 for large.
    const auto ticks = (size_t) sizes.divisions + 1;
    // Beyond the ticks come the track arc, knob, knob outline and dot; a value arc adds its glow
    // and the arc itself.
    ASSERT_EQ (drawn.size(), ticks + (c.valueArc ? 6 : 4));

    const auto r = c.radius;
    const auto valueColour = c.enabled ? palette.accent : palette.muted;

    for (size_t i = 0; i < ticks; ++i)
    {
        SCOPED_TRACE ("tick " + std::to_string (i));
        // Ticks are spread evenly from start to end, so they run backwards when start is above
        // end.
        const auto angle = c.start + (c.end - c.start) * (float) i / (float) sizes.divisions;
        const auto lit = c.firstLit <= (int) i && (int) i <= c.lastLit;

        EXPECT_EQ (drawn[i].colour, lit ? palette.accent.withAlpha ((juce::uint8) 230) : palette.track.brighter (0.25f));
        // Every sixth tick reaches in to r - 6, the others to r - 4; all end at r - 1 and are 1.2
        // thick.
        expectSpoke (drawn[i], c.centre, angle, i % 6 == 0 ? r - 6.0f : r - 4.0f, r - 1.0f, 1.2f);
    }

    auto next = ticks;
    // The arcs' radius: in the small class, 28 - 9 = 19.
    const auto rt = r - sizes.arcInset;

    {
        SCOPED_TRACE ("track arc");
        EXPECT_EQ (drawn[next].colour, palette.track);
        expectArc (drawn[next++], c.centre, rt, sizes.trackWidth, c.start, c.end, false);
    }

    if (c.valueArc)
    {
        SCOPED_TRACE ("value arc");
        // The glow lies under the value arc at the same radius, wider and at alpha 46. Both have
        // round ends, whereas the space track has square ends.
        EXPECT_EQ (drawn[next].colour, valueColour.withAlpha ((juce::uint8) 46));
        expectArc (drawn[next++], c.centre, rt, sizes.glowWidth, c.arcFrom, c.arcTo, true);
        EXPECT_EQ (drawn[next].colour, valueColour);
        expectArc (drawn[next++], c.centre, rt, sizes.valueWidth, c.arcFrom, c.arcTo, true);
    }

    // The knob's radius: small space gives 28 - 15 = 13.
    const auto rk = r - sizes.knobInset;
    const juce::Rectangle<float> knob (c.centre.x - rk, c.centre.y - rk, 2.0f * rk, 2.0f * rk);
    EXPECT_TRUE (isShape (drawn[next++], Drawn::Kind::path, palette.inset.withAlpha ((juce::uint8) 230), ovra::test::ellipse (knob))) << "knob";

    EXPECT_EQ (drawn[next].colour, palette.accent.withAlpha ((juce::uint8) 64)) << "knob outline";
    expectRing (drawn[next++], c.centre, rk);

    const auto angle = c.start + c.position * (c.end - c.start);
    // The dot sits at 0.8 of the knob's radius along the value angle, 10.4 from the centre in the
    // small class, with the Sizes pointer value as its diameter.
    const auto dot = juce::Rectangle<float> (sizes.pointer, sizes.pointer).withCentre (at (c.centre, 0.8f * rk, angle));
    EXPECT_TRUE (isShape (drawn[next++], Drawn::Kind::path, c.enabled ? palette.text : palette.text.withAlpha ((juce::uint8) 102),
                          ovra::test::ellipse (dot))) << "pointer dot";
}

TEST_P (RotarySlider, OvraDrawsArcsShadedKnobAndPointerLine)
{
    const auto& c = GetParam();
    const auto& palette = ovra::getPalette (Skin::ovra);
    const auto& sizes = c.large ? ovraLarge : ovraSmall;
    const auto drawn = drawRotary (Skin::ovra, c, slider).drawn;

    // Ovra draws a round-ended track, an optional value arc, the knob fill, the knob outline and a
    // pointer line.
    ASSERT_EQ (drawn.size(), c.valueArc ? 5u : 4u);

    const auto rt = c.radius - sizes.arcInset;
    size_t next = 0;

    {
        SCOPED_TRACE ("track arc");
        EXPECT_EQ (drawn[next].colour, palette.track);
        expectArc (drawn[next++], c.centre, rt, sizes.trackWidth, c.start, c.end, true);
    }

    if (c.valueArc)
    {
        SCOPED_TRACE ("value arc");
        EXPECT_EQ (drawn[next].colour, c.enabled ? palette.accent : palette.muted);
        expectArc (drawn[next++], c.centre, rt, sizes.valueWidth, c.arcFrom, c.arcTo, true);
    }

    const auto rk = c.radius - sizes.knobInset;
    const juce::Rectangle<float> knob (c.centre.x - rk, c.centre.y - rk, 2.0f * rk, 2.0f * rk);

    {
        SCOPED_TRACE ("knob");
        const auto& fill = drawn[next++];
        ASSERT_TRUE (fill.gradient.has_value());
        EXPECT_FALSE (fill.gradient->isRadial);
        // A vertical linear gradient across the knob's bounding box, from the raised colour
        // brightened by 0.1 at the top to inset at the bottom.
        EXPECT_EQ (fill.gradient->point1, juce::Point<float> (c.centre.x - rk, c.centre.y - rk));
        EXPECT_EQ (fill.gradient->point2, juce::Point<float> (c.centre.x - rk, c.centre.y + rk));
        EXPECT_EQ (fill.gradient->getNumColours(), 2);
        EXPECT_EQ (fill.gradient->getColour (0), palette.raised.brighter (0.1f));
        EXPECT_EQ (fill.gradient->getColour (1), palette.inset);
        EXPECT_TRUE (ovra::test::sameShape (fill.path, ovra::test::ellipse (knob)));
    }

    EXPECT_EQ (drawn[next].colour, palette.line.brighter (0.15f)) << "knob outline";
    // The outline's radius is half a unit less than the knob's, so its 1-wide stroke lies just
    // inside the knob's edge.
    expectRing (drawn[next++], c.centre, rk - 0.5f);

    SCOPED_TRACE ("pointer");
    const auto angle = c.start + c.position * (c.end - c.start);
    EXPECT_EQ (drawn[next].colour, palette.text.withAlpha ((juce::uint8) (c.enabled ? 242 : 102)));
    // The pointer runs from 0.35 to 0.85 of the knob's radius; in the small class, with a radius
    // of 28 - 6 = 22, that is 7.7 to 18.7.
    expectSpoke (drawn[next], c.centre, angle, 0.35f * rk, 0.85f * rk, sizes.pointer);
}

INSTANTIATE_TEST_SUITE_P (Cases, RotarySlider, ::testing::ValuesIn (rotaryCases), ovra::test::ByIndex());

//==============================================================================
TEST (RotarySliderMouse, LightsTheKnobWhileTheMouseIsOverTheSliderEvenWhenDisabled)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 60, 60);
    ovra::test::Desk desk (slider);

    // Uses case 0, which has a value arc: in ovra, items 0 and 1 are the arcs and item 2 is the
    // knob fill. In space, the outline is second to last, just before the dot.
    const auto knobFill = [&slider] (Skin skin) { return drawRotary (skin, rotaryCases[0], slider).drawn.at (2); };
    const auto spaceOutline = [&slider]
    {
        const auto drawn = drawRotary (Skin::space, rotaryCases[0], slider).drawn;
        return drawn.at (drawn.size() - 2).colour;
    };

    const auto& space = ovra::getPalette (Skin::space);
    const auto& ovraPalette = ovra::getPalette (Skin::ovra);

    for (const auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        slider.setEnabled (enabled);

        // The enabled state is changed without moving away first, so the highlight is tested for a
        // disabled slider too.
        desk.moveMouseTo ({ 30.0f, 30.0f });
        ASSERT_TRUE (slider.isMouseOverOrDragging());
        // Over the slider, the space outline rises from alpha 64 to 153 and the ovra gradient's
        // top colour brightens by 0.18 instead of 0.1.
        EXPECT_EQ (spaceOutline(), space.accent.withAlpha ((juce::uint8) 153));
        EXPECT_EQ (knobFill (Skin::ovra).gradient.value().getColour (0), ovraPalette.raised.brighter (0.18f));

        desk.moveMouseAway();
        EXPECT_EQ (spaceOutline(), space.accent.withAlpha ((juce::uint8) 64));
        EXPECT_EQ (knobFill (Skin::ovra).gradient.value().getColour (0), ovraPalette.raised.brighter (0.1f));
    }
}

TEST (RotarySliderSize, ArcsAndKnobsOfNoSizeDrawNothing)
{
    // What is drawn at a size, after the 25 ticks of the SPACE ring: the track and value arcs while
    // their radius is above 0, then the knob, its outline and its pointer while the knob's is.
    const struct { int size; size_t space, ovra; } sizes[] {
        { 4,  25,      0 },     // diameter 0: no arc has a radius
        { 10, 25,      2 },     // OVRA arcs at radius 1.5, no knob
        { 16, 25,      2 },     // OVRA knob radius exactly 0
        { 17, 25,      5 },     // OVRA knob radius 0.5
        { 34, 25 + 3,  5 },     // SPACE knob radius exactly 0
        { 35, 25 + 6,  5 },     // SPACE knob radius 0.5
    };

    juce::Slider slider;

    for (const auto& row : sizes)
        for (const auto skin : { Skin::space, Skin::ovra })
        {
            SCOPED_TRACE (juce::String (row.size) + " " + ovra::test::nameOf (skin));
            // Copies case 0 and changes only its area, and uses a default slider rather than the
            // fixture's.
            RotaryCase c = rotaryCases[0];
            c.area = { 0, 0, row.size, row.size };

            const auto drawn = drawRotary (skin, c, slider).drawn;
            EXPECT_EQ (drawn.size(), skin == Skin::space ? row.space : row.ovra);

            // Every recorded bound must be finite, so negative radii never reach the drawing as
            // NaN or infinity.
            for (const auto& d : drawn)
                EXPECT_TRUE (std::isfinite (d.bounds.getX()) && std::isfinite (d.bounds.getWidth())) << d.bounds.toString();
        }
}
