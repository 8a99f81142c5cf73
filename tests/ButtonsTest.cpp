/*
 * Tests the look and feel's text buttons in three ways: tables of recorded drawing calls for
 * backgrounds and captions, pixel comparisons of whole buttons painted by the framework, and edge
 * cases for long captions and empty sizes. forEachButton runs each table row over its styles, the
 * states its flags name and both skins, building a fresh 100 x 30 button every time. Tables name
 * colours as Tone values, which read a palette field of the skin under test, so expectations
 * follow any palette change. Background shapes are compared as paths, with outlines stroked by
 * their expected thickness.
 */
#include "look/Legible.h"
#include "look/LookAndFeel.h"
#include "tests/support/Cases.h"
#include "tests/support/Drawing.h"
#include "tests/support/Pixels.h"
#include "tests/support/RecordingContext.h"
#include "tests/support/Shapes.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using ovra::LookAndFeel;
using ovra::Palette;
using ovra::Skin;
using ovra::test::Drawn;
using ovra::test::RecordingContext;
using ovra::test::UseSkin;

namespace
{
    /** The states a button is drawn in, as flags so that a row of a table can name several. "Down"
        without "highlighted" never comes from the framework, but the routines get the two apart.
    */
    enum State : unsigned
    {
        // One bit per state, so a row's states field is an OR of these; the six bits match the six
        // rows of states below.
        idle        = 1 << 0,
        over        = 1 << 1,
        downAlone   = 1 << 2,
        pressed     = 1 << 3,
        onIdle      = 1 << 4,
        onOver      = 1 << 5,
        // All six bits set, 63: every state.
        anyState    = (1 << 6) - 1
    };

    // A state and what it becomes: the toggle state set on the button, and the highlighted and
    // down flags passed to the drawing routines.
    struct StateFlags
    {
        State state;
        bool on, highlighted, down;
        const char* name;
    };

    // Order matters: other tests take states[0] as idle and off and states[4] as on and not
    // highlighted.
    const StateFlags states[] {
        { idle,      false, false, false, "idle" },
        { over,      false, true,  false, "highlighted" },
        { downAlone, false, false, true,  "down alone" },
        { pressed,   false, true,  true,  "highlighted and down" },
        { onIdle,    true,  false, false, "on" },
        { onOver,    true,  true,  false, "on and highlighted" },
    };

    /** A palette colour as the tables name it: a field, made brighter by an amount, given an alpha
        byte; or, with a ground, made legible on that ground.
    */
    struct Tone
    {
        // A pointer to a palette member, so one Tone gives the right colour in either skin.
        juce::Colour Palette::* field;
        // The byte nearest 255 times the fraction the code uses: 0.8 is 204, 0.25 is 64.
        juce::uint8 alpha = 0xff;
        float brighter = 0.0f;
        // When set, the colour is the field made legible on this ground, as captionOf builds quiet
        // captions; alpha and brighter are then ignored.
        juce::Colour Palette::* legibleOn = nullptr;

        juce::Colour in (Skin skin) const
        {
            const auto& palette = ovra::getPalette (skin);

            if (legibleOn != nullptr)
                return ovra::legible::reach (palette.*field, palette.*legibleOn, 5.0f);

            const auto colour = palette.*field;
            // Brightened only for an amount above zero; the default byte 0xff leaves the colour
            // opaque.
            return (brighter > 0.0f ? colour.brighter (brighter) : colour).withAlpha (alpha);
        }
    };

    /** A button, 100 x 30 unless told otherwise, with a caption, the property "style" and the toggle state. */
    struct StyledButton
    {
        // The toggle state is set without notification, so no listener runs while the button is
        // built.
        StyledButton (const char* style, const StateFlags& flags, int width = 100, int height = 30)
        {
            button.getProperties().set ("style", juce::String (style));
            button.setButtonText ("Caption");
            button.setSize (width, height);
            button.setToggleState (flags.on, juce::dontSendNotification);
        }

        juce::TextButton button;
    };

    /** What the look and feel's background routine draws for a button in a skin, with room around the
        button for what reaches beyond it. Every call passes a background colour that no table expects,
        since the routine must not use it.
    */
    RecordingContext background (Skin skin, juce::TextButton& button, const StateFlags& flags)
    {
        return ovra::test::recordDrawing (skin, button.getLocalBounds().expanded (50), [&] (auto& lookAndFeel, auto& g)
        {
            lookAndFeel.drawButtonBackground (g, button, juce::Colours::hotpink, flags.highlighted, flags.down);
        });
    }

    // Records what drawButtonText draws, on the same enlarged area as background.
    RecordingContext caption (Skin skin, juce::TextButton& button, const StateFlags& flags)
    {
        return ovra::test::recordDrawing (skin, button.getLocalBounds().expanded (50), [&] (auto& lookAndFeel, auto& g)
        {
            lookAndFeel.drawButtonText (g, button, flags.highlighted, flags.down);
        });
    }

    /** Calls `check` for every style of a row of a table, every state it names and both skins, with
        a 100 x 30 button set up for the style and state.
    */
    void forEachButton (const std::vector<const char*>& styles, unsigned statesNamed,
                        const std::function<void (const char*, const StateFlags&, Skin, juce::TextButton&)>& check)
    {
        for (const auto* style : styles)
            for (const auto& flags : states)
                for (const auto skin : { Skin::space, Skin::ovra })
                {
                    // A row is checked only for the states it lists; style is the outer loop, then
                    // state, then skin.
                    if ((statesNamed & flags.state) == 0)
                        continue;

                    // Names the combination in any failure that check reports.
                    SCOPED_TRACE (juce::String (style) + ", " + flags.name + ", " + ovra::test::nameOf (skin));
                    StyledButton b (style, flags);
                    check (style, flags, skin, b.button);
                }
    }

    // The 100 x 30 button's background area, less half a unit all round, and its corner as a pill.
    const juce::Rectangle<float> r (0.5f, 0.5f, 99.0f, 29.0f);
    // Half the 29-unit height of r, as drawButtonBackground's pillCorner gives it: 30 less 1 is
    // 29, halved is 14.5.
    constexpr float pill = 14.5f;
}

//==============================================================================
namespace
{
    /** A rounded rectangle, filled, or outlined with a thickness. */
    struct Shape
    {
        juce::Rectangle<float> area;
        float corner;
        Tone tone;
        // Zero means a fill; above zero, the thickness of the expected stroke.
        float outline = 0.0f;
    };

    // One table row: the styles that share it, the states it covers and, per skin, the expected
    // shapes in drawing order; an empty list means nothing is drawn.
    struct BackgroundCase
    {
        std::vector<const char*> styles;
        unsigned states;
        std::vector<Shape> space, ovra;
    };

    // A case prints as its first style and its state mask, so idle | downAlone prints as states 5.
    void PrintTo (const BackgroundCase& c, std::ostream* os)    { *os << c.styles.front() << " states " << c.states; }

    // The OVRA skin's unselected pill outline: line brightened by 0.1, opaque.
    const Tone lineOutline { &Palette::line, 0xff, 0.1f };

    // Down alone groups with idle for the pill family, which reads only highlighted, while the
    // icon style lights on down as well. Bytes trace to the code: SPACE's unselected pill has an
    // accent outline at 0.25 (64), and its inset rises to 0.95 (242) when highlighted; a selected
    // fill is the style's colour at 0.18 (46) under a 1.2 outline; a lit icon is accent at 0.12
    // (31).
    const BackgroundCase backgrounds[] {
        { { "pill", "acid" }, idle | downAlone,
          { { r, 3.0f, { &Palette::inset, 178 } }, { r, 3.0f, { &Palette::accent, 64 }, 1.0f } },
          { { r, pill, { &Palette::raised } }, { r, pill, lineOutline, 1.0f } } },
        { { "pill", "acid" }, over | pressed,
          { { r, 3.0f, { &Palette::inset, 242 } }, { r, 3.0f, { &Palette::accent, 128 }, 1.0f } },
          { { r, pill, { &Palette::raised, 0xff, 0.08f } }, { r, pill, lineOutline, 1.0f } } },
        { { "pill" }, onIdle | onOver,
          { { r, 3.0f, { &Palette::accent, 46 } }, { r, 3.0f, { &Palette::accent }, 1.2f } },
          { { r, pill, { &Palette::accent } } } },
        { { "acid" }, onIdle | onOver,
          { { r, 3.0f, { &Palette::acid, 46 } }, { r, 3.0f, { &Palette::acid }, 1.2f } },
          { { r, pill, { &Palette::acid } } } },
        // Tab bars sit centred on x 50 and rest on the bottom edge, 29.5.
        { { "tab" }, onIdle | onOver,
          { { { 34.0f, 24.5f, 32.0f, 5.0f }, 2.5f, { &Palette::accent, 64 } }, { { 38.0f, 26.5f, 24.0f, 1.5f }, 1.0f, { &Palette::accent } } },
          { { { 41.0f, 26.5f, 18.0f, 2.5f }, 1.0f, { &Palette::accent } } } },
        { { "tab" }, idle | over | downAlone | pressed, {}, {} },
        { { "preset" }, anyState, {}, {} },
        { { "icon" }, over | downAlone | pressed | onOver,
          { { r, pill, { &Palette::accent, 31 } } },
          { { r, pill, { &Palette::raised } } } },
        { { "icon" }, idle | onIdle, {}, {} },
    };

    class ButtonBackground : public ::testing::TestWithParam<BackgroundCase> {};
}

TEST_P (ButtonBackground, DrawsTheShapesOfItsStyleStateAndSkin)
{
    const auto& c = GetParam();

    forEachButton (c.styles, c.states, [&c] (const char*, const StateFlags& flags, Skin skin, juce::TextButton& button)
    {
        // Only the drawn list is kept; it is in drawing order, so a fill must come before its
        // outline.
        const auto drawn = background (skin, button, flags).drawn;
        const auto& expected = skin == Skin::space ? c.space : c.ovra;

        // ASSERT ends this combination on a count mismatch, before the loop below could index past
        // the drawn list.
        ASSERT_EQ (drawn.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& shape = expected[i];
            // Compared as a whole shape, not as bounds, so a wrong corner radius or a fill in
            // place of a stroke fails.
            const auto outline = ovra::test::roundedRectangle (shape.area, shape.corner);

            EXPECT_EQ (drawn[i].kind, Drawn::Kind::path) << i;
            EXPECT_EQ (drawn[i].colour, shape.tone.in (skin)) << i;
            EXPECT_TRUE (ovra::test::sameShape (drawn[i].path, shape.outline > 0.0f ? ovra::test::stroked (outline, shape.outline)
                                                                                    : outline))
                << i << ": " << drawn[i].bounds.toString();
        }
    });
}

INSTANTIATE_TEST_SUITE_P (Table, ButtonBackground, ::testing::ValuesIn (backgrounds), ovra::test::ByIndex());

//==============================================================================
namespace
{
    // One expected caption colour per skin; the font is looked up in captionFonts instead, since
    // it depends on style and skin but not on state.
    struct CaptionCase
    {
        std::vector<const char*> styles;
        unsigned states;
        Tone space, ovra;
    };

    void PrintTo (const CaptionCase& c, std::ostream* os)       { *os << c.styles.front() << " states " << c.states; }

    // The quiet caption of tab and icon: muted made legible on the window background, as
    // captionOf's quietOn builds it.
    const Tone onBackground { &Palette::muted, 0xff, 0.0f, &Palette::background };
    // The quiet caption of the pill family, made legible on the raised fill it stands on.
    const Tone onRaised     { &Palette::muted, 0xff, 0.0f, &Palette::raised };

    // Selected pill captions differ by skin: SPACE writes in the style's colour over a faint fill,
    // OVRA in inset over a solid fill. Icon and preset ignore the toggle state, so on groups with
    // idle.
    const CaptionCase captions[] {
        { { "tab" },    onIdle | onOver,                { &Palette::text },         { &Palette::text } },
        { { "tab" },    over | pressed,                 { &Palette::text, 204 },    { &Palette::text, 204 } },
        { { "tab" },    idle | downAlone,               onBackground,               onBackground },
        { { "icon" },   over | pressed | onOver,        { &Palette::text },         { &Palette::text } },
        { { "icon" },   idle | downAlone | onIdle,      onBackground,               onBackground },
        { { "preset" }, over | pressed | onOver,        { &Palette::accent },       { &Palette::accent } },
        { { "preset" }, idle | downAlone | onIdle,      { &Palette::text },         { &Palette::text } },
        { { "pill" },   onIdle | onOver,                { &Palette::accent },       { &Palette::inset } },
        { { "acid" },   onIdle | onOver,                { &Palette::acid },         { &Palette::inset } },
        { { "pill", "acid" }, over | pressed,           { &Palette::text },         { &Palette::text } },
        { { "pill", "acid" }, idle | downAlone,         onRaised,                   onRaised },
    };

    /** The font a style's caption is drawn in, per skin: typeface, height and extra kerning. */
    struct CaptionFont
    {
        const char* style;
        Skin skin;
        const char* typeface;
        float height, kerning;
    };

    // Heights follow the code's rules: SPACE tabs use heading (12.5), 0.72 x 12.5 = 9; OVRA tabs
    // get the plain 15; pill and acid ask for 12.5 and get the floor of 14.
    const CaptionFont captionFonts[] {
        { "tab",    Skin::space, "Syncopate",       9.0f,  0.18f },
        { "tab",    Skin::ovra,  "Saira Condensed", 15.0f, 0.06f },
        { "icon",   Skin::space, "Saira Condensed", 16.0f, 0.06f },
        { "icon",   Skin::ovra,  "Saira Condensed", 16.0f, 0.06f },
        { "preset", Skin::space, "Saira Condensed", 16.5f, 0.06f },
        { "preset", Skin::ovra,  "Saira Condensed", 16.5f, 0.06f },
        { "pill",   Skin::space, "Saira Condensed", 14.0f, 0.06f },
        { "pill",   Skin::ovra,  "Saira Condensed", 14.0f, 0.06f },
        { "acid",   Skin::space, "Saira Condensed", 14.0f, 0.06f },
        { "acid",   Skin::ovra,  "Saira Condensed", 14.0f, 0.06f },
    };

    // A linear search by style name and skin; a style missing from the table throws, so the test
    // fails instead of reading a wrong entry.
    const CaptionFont& fontOf (const char* style, Skin skin)
    {
        for (const auto& f : captionFonts)
            if (juce::String (f.style) == style && f.skin == skin)
                return f;

        throw std::logic_error ("no caption font for this style");
    }

    class ButtonCaption : public ::testing::TestWithParam<CaptionCase> {};
}

TEST_P (ButtonCaption, IsCentredInTheColourAndFontOfItsStyleStateAndSkin)
{
    const auto& c = GetParam();

    forEachButton (c.styles, c.states, [&c] (const char* style, const StateFlags& flags, Skin skin, juce::TextButton& button)
    {
        // Exactly one run is expected: the whole caption in one piece.
        const auto runs = caption (skin, button, flags).texts();

        ASSERT_EQ (runs.size(), 1u);
        EXPECT_EQ (runs[0].text, "Caption");
        EXPECT_EQ (runs[0].colour, (skin == Skin::space ? c.space : c.ovra).in (skin));

        const auto& font = fontOf (style, skin);
        EXPECT_EQ (runs[0].font.getTypefacePtr()->getName(), font.typeface);
        EXPECT_FLOAT_EQ (runs[0].font.getHeight(), font.height);
        EXPECT_FLOAT_EQ (runs[0].font.getExtraKerningFactor(), font.kerning);

        // Centred on the whole button, with no inset: the text's middle at x 50, its line box
        // (ascent above the baseline, descent below) centred on y 15.
        const auto width = runs[0].font.getStringWidthFloat (runs[0].text);
        EXPECT_NEAR (runs[0].start.x + width * 0.5f, 50.0f, 1.0f);
        EXPECT_NEAR (runs[0].start.y - runs[0].font.getAscent() * 0.5f + runs[0].font.getDescent() * 0.5f, 15.0f, 0.5f);
    });
}

INSTANTIATE_TEST_SUITE_P (Table, ButtonCaption, ::testing::ValuesIn (captions), ovra::test::ByIndex());

// Acid is left out, since it shares the pill's caption font.
TEST (ButtonCaption, KeepsItsCaseAndEndsInAnEllipsisWhenTooWide)
{
    for (const auto skin : { Skin::space, Skin::ovra })
        for (const auto* style : { "pill", "tab", "icon", "preset" })
        {
            StyledButton b (style, states[0]);
            b.button.setButtonText ("Mixed Case");
            EXPECT_EQ (caption (skin, b.button, states[0]).texts().at (0).text, "Mixed Case") << style;

            // Resized without touching the toggle state; the recording area follows the new
            // bounds.
            b.button.setSize (60, 24);
            b.button.setButtonText ("Far Too Long A Caption For Sixty Units");
            const auto context = caption (skin, b.button, states[0]);
            const auto runs = context.texts();
            ASSERT_EQ (runs.size(), 1u) << style;
            EXPECT_TRUE (runs[0].text.endsWith ("...")) << style << ": " << runs[0].text;
            EXPECT_GE (runs[0].start.x, 0.0f) << style;
            EXPECT_LE (context.drawn.back().origin.x, 60.0f) << style;
        }
}

TEST (ButtonCaption, UsesTheWholeWidthWithNoInset)
{
    // A caption just as wide as the button (the framework lets a line run one unit over) is drawn
    // whole: an inset of even one unit a side would cut it.
    for (const auto skin : { Skin::space, Skin::ovra })
    {
        // Measured in the pill's own font, so widths are those drawButtonText will see.
        const auto measure = LookAndFeel::font (fontOf ("pill", skin).height);
        juce::String text;

        // A greedy fill: wide W's first, then narrow I's, then dots to close the gap, never
        // passing 100.5.
        for (const auto* letter : { "W", "I", "." })
            while (measure.getStringWidthFloat (text + letter) <= 100.5f)
                text << letter;

        // Guards the test itself: a text under 99 wide would fit even with an inset and prove
        // nothing.
        ASSERT_GT (measure.getStringWidthFloat (text), 99.0f);

        StyledButton b ("pill", states[0]);
        b.button.setButtonText (text);
        EXPECT_EQ (caption (skin, b.button, states[0]).texts().at (0).text, text) << ovra::test::nameOf (skin);
    }
}

//==============================================================================
namespace
{
    /** The button painted by the framework, with a look and feel on a parent as an application would
        place it, into an image.
    */
    juce::Image paint (juce::TextButton& button, Skin skin, bool on, juce::Button::ButtonState state)
    {
        UseSkin use (skin);
        LookAndFeel lookAndFeel;
        juce::Component parent;
        // The look and feel goes on the parent only, as the main component installs it, and the
        // button reaches it through its parent.
        parent.setLookAndFeel (&lookAndFeel);
        parent.addAndMakeVisible (button);

        button.setToggleState (on, juce::dontSendNotification);
        // setState sets normal, over or down directly, so no mouse is needed.
        button.setState (state);

        const auto image = ovra::test::render (button.getWidth(), button.getHeight(), [&button] (juce::Graphics& g)
        {
            // Painting through the framework checks how TextButton passes its state and colours
            // into the look and feel, which the recorded tables call directly.
            button.paintEntireComponent (g, false);
        });

        // Both are detached before returning, so the caller's button keeps no parent and no
        // pointer to the look and feel that dies here.
        parent.removeChildComponent (&button);
        parent.setLookAndFeel (nullptr);
        return image;
    }

    /** Pairs of buttons set up differently that must look the same in every state and skin. */
    struct SameLook
    {
        const char* what;
        std::function<void (juce::TextButton&)> setUpA, setUpB;
        // Skips the on states, for pairs that are meant to differ once selected.
        bool offStatesOnly = false;
    };

    void PrintTo (const SameLook& c, std::ostream* os)      { *os << c.what; }

    const auto styled = [] (const char* style)
    {
        return [style] (juce::TextButton& button) { button.getProperties().set ("style", juce::String (style)); };
    };

    // Also sets all four of TextButton's colour ids to hot pink; the pair can match only if
    // drawing never reads them.
    const auto ownColours = [] (const char* style)
    {
        return [style] (juce::TextButton& button)
        {
            button.getProperties().set ("style", juce::String (style));

            for (const auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                                   juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
                button.setColour (id, juce::Colours::hotpink);
        };
    };

    // Style names match exactly, so a capital, a trailing space, an empty name or a number each
    // fall back to pill; the number is read as its text, "3".
    const SameLook sameLooks[] {
        { "no property draws as pill",          [] (juce::TextButton&) {}, styled ("pill") },
        { "\"Tab\" draws as pill",              styled ("Tab"),            styled ("pill") },
        { "\"tab \" draws as pill",             styled ("tab "),           styled ("pill") },
        { "an empty name draws as pill",        styled (""),               styled ("pill") },
        { "a number draws as pill",             [] (juce::TextButton& button) { button.getProperties().set ("style", 3); }, styled ("pill") },
        { "acid off draws as pill off",         styled ("acid"),           styled ("pill"), true },
        { "own colours change no pill",         ownColours ("pill"),       styled ("pill") },
        { "own colours change no acid",         ownColours ("acid"),       styled ("acid") },
        { "own colours change no tab",          ownColours ("tab"),        styled ("tab") },
        { "own colours change no preset",       ownColours ("preset"),     styled ("preset") },
        { "own colours change no icon",         ownColours ("icon"),       styled ("icon") },
    };

    class ButtonLook : public ::testing::TestWithParam<SameLook> {};
}

TEST_P (ButtonLook, IsTheSameInEveryStateAndSkin)
{
    const auto& c = GetParam();

    for (const auto skin : { Skin::space, Skin::ovra })
        for (const auto on : { false, true })
            for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
            {
                if (on && c.offStatesOnly)
                    continue;

                // Two fresh buttons per combination, so nothing set in one run carries into the
                // next.
                juce::TextButton a ("Caption"), b ("Caption");
                a.setSize (100, 30);
                b.setSize (100, 30);
                c.setUpA (a);
                c.setUpB (b);

                // Unique to the pair, skin, toggle and state; it is passed to the comparison and
                // printed on failure.
                const auto name = juce::String ("ButtonLook-") + c.what + "-" + ovra::test::nameOf (skin) + (on ? "-on-" : "-off-") + juce::String ((int) state);
                EXPECT_TRUE (ovra::test::sameImages (paint (a, skin, on, state), paint (b, skin, on, state), name)) << name;
            }
}

INSTANTIATE_TEST_SUITE_P (Pairs, ButtonLook, ::testing::ValuesIn (sameLooks), ovra::test::ByIndex());

TEST (ButtonLook, AcidDiffersFromPillWhenOn)
{
    // The counterpart of the table above: the comparison does see a difference where there is one.
    for (const auto skin : { Skin::space, Skin::ovra })
    {
        juce::TextButton acidButton ("Caption"), pillButton ("Caption");
        acidButton.setSize (100, 30);
        pillButton.setSize (100, 30);
        acidButton.getProperties().set ("style", "acid");

        // Above 100 differing pixels, so a few stray pixels would not count as a difference.
        EXPECT_GT (ovra::test::differingPixels (paint (acidButton, skin, true, juce::Button::buttonNormal),
                                                paint (pillButton, skin, true, juce::Button::buttonNormal)), 100);
    }
}

//==============================================================================
TEST (ButtonBackground, ZeroSizedButtonsKeepTheirShapesAtHalfAUnit)
{
    // Each expected area starts 0.5 in, with width and height less 1, clamped at 0; a 1 x 1 button
    // shrinks to nothing at (0.5, 0.5).
    const struct { int width, height; juce::Rectangle<float> reduced; } sizes[] {
        { 0,   0,  { 0.5f, 0.5f, 0.0f,  0.0f } },
        { 0,   30, { 0.5f, 0.5f, 0.0f,  29.0f } },
        { 100, 0,  { 0.5f, 0.5f, 99.0f, 0.0f } },
        { 1,   1,  { 0.5f, 0.5f, 0.0f,  0.0f } },
    };

    for (const auto& size : sizes)
        for (const auto skin : { Skin::space, Skin::ovra })
        {
            SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height) + ", " + ovra::test::nameOf (skin));
            const auto zeroR = size.reduced;

            // The pill's fill covers the reduced area, however small.
            StyledButton pillButton ("pill", states[0], size.width, size.height);
            const auto pillDrawn = background (skin, pillButton.button, states[0]).drawn;
            // An idle pill draws two shapes in either skin: the fill, then the outline.
            ASSERT_EQ (pillDrawn.size(), 2u);
            EXPECT_EQ (pillDrawn[0].bounds, zeroR);

            // The tab's bars keep their widths, centred on the reduced area's centre, resting on its bottom.
            StyledButton tabButton ("tab", states[4], size.width, size.height);
            const auto tabDrawn = background (skin, tabButton.button, states[4]).drawn;
            // For 0 x 30, cx is 0.5 and bottom 29.5, so the OVRA bar starts at x -8.5, beyond the
            // button's left edge.
            const auto cx = zeroR.getCentreX(), bottom = zeroR.getBottom();

            // SPACE draws a soft bar and a thin one over it; OVRA draws one bar.
            if (skin == Skin::space)
            {
                ASSERT_EQ (tabDrawn.size(), 2u);
                EXPECT_EQ (tabDrawn[0].bounds, juce::Rectangle<float> (cx - 16.0f, bottom - 5.0f, 32.0f, 5.0f));
                EXPECT_EQ (tabDrawn[1].bounds, juce::Rectangle<float> (cx - 12.0f, bottom - 3.0f, 24.0f, 1.5f));
            }
            else
            {
                ASSERT_EQ (tabDrawn.size(), 1u);
                EXPECT_EQ (tabDrawn[0].bounds, juce::Rectangle<float> (cx - 9.0f, bottom - 3.0f, 18.0f, 2.5f));
            }

            // Nothing to read in no room, and nothing fails trying.
            caption (skin, tabButton.button, states[4]);
        }
}
