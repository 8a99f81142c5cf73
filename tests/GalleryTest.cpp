/*
 * Draws every button style in every state, plus a few sliders, and saves the picture once for each
 * skin as a PNG. The component lays out a grid of text buttons, one row per style and one column
 * per state, then three linear and four rotary sliders, all children drawing through the look and
 * feel it sets on itself. The test paints it at twice its size under each skin in turn, writes the
 * image, reads the file back, and checks its size, the background at two corners and a minimum
 * count of accent pixels.
 */
#include "look/Legible.h"
#include "look/LookAndFeel.h"
#include "tests/support/Pixels.h"
#include "tests/support/Skins.h"

#include <gtest/gtest.h>

using ovra::Skin;

namespace
{
    /** Every button style in every state, and a few sliders, drawn by the framework with the look and
        feel installed on their parent, as an application would place them. For looking at.
    */
    class Gallery : public juce::Component
    {
    public:
        // Sizes before scaling; the test renders at twice these, 1360 by 760.
        static constexpr int width = 680, height = 380;

        Gallery()
        {
            // Set on the parent before any child is added, so each child draws with it.
            setLookAndFeel (&lookAndFeel);
            setSize (width, height);

            for (int row = 0; row < (int) std::size (styles); ++row)
                for (int column = 0; column < (int) std::size (states); ++column)
                {
                    // The buttons array owns the button; the parent only holds it as a child.
                    auto& button = *buttons.add (new juce::TextButton (styles[row].caption));
                    // Each button carries its row's style name under the "style" property.
                    button.getProperties().set ("style", juce::String (styles[row].name));
                    // Column x is 110 + 114 × column and row y is 34 + 42 × row: row 2, column 3
                    // sits at (452, 118).
                    button.setBounds (110 + column * 114, 34 + row * 42, 100, 30);
                    // The toggle state is set without notification, so no listeners are called.
                    button.setToggleState (states[column].on, juce::dontSendNotification);
                    addAndMakeVisible (button);

                    // After it is shown: showing a button sets its state from the mouse, which is nowhere.
                    button.setState (states[column].state);
                }

            // The ranges 0 to 10, −1 to 1 and −2 to 8 put zero at an end, in the middle and inside
            // the range.
            addSlider (juce::Slider::LinearHorizontal, { 110, 262, 220, 24 }, 0.0, 10.0, 7.0);
            addSlider (juce::Slider::LinearHorizontal, { 110, 296, 220, 24 }, -1.0, 1.0, -0.4);
            addSlider (juce::Slider::LinearHorizontal, { 110, 330, 220, 24 }, -2.0, 8.0, 6.0);

            // Rotary sliders at three sizes; the last two below are marked "bipolar" and disabled,
            // so each of those looks appears once.
            addSlider (juce::Slider::RotaryHorizontalVerticalDrag, { 360, 272, 60, 60 }, 0.0, 1.0, 0.3);
            addSlider (juce::Slider::RotaryHorizontalVerticalDrag, { 430, 260, 84, 84 }, 0.0, 1.0, 0.7);
            addSlider (juce::Slider::RotaryHorizontalVerticalDrag, { 516, 260, 84, 84 }, -1.0, 1.0, -0.5)
                .getProperties().set ("bipolar", true);
            addSlider (juce::Slider::RotaryHorizontalVerticalDrag, { 596, 260, 84, 84 }, 0.0, 1.0, 0.6)
                .setEnabled (false);
        }

        ~Gallery() override
        {
            // Cleared before the members are destroyed, so the component no longer points at the
            // look and feel member when it goes.
            setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override
        {
            const auto& palette = ovra::currentPalette();
            g.fillAll (palette.background);

            g.setFont (ovra::LookAndFeel::font (13.0f));
            // The label colour comes from ovra::legible::reach, applied to the muted colour
            // against the background with 5.0f.
            g.setColour (ovra::legible::reach (palette.muted, palette.background, 5.0f));

            // Column headings sit at y 8, above the buttons and at the same x as their column.
            for (int column = 0; column < (int) std::size (states); ++column)
                g.drawText (states[column].label, juce::Rectangle<float> (110.0f + (float) column * 114.0f, 8.0f, 100.0f, 20.0f),
                            juce::Justification::centred, true);

            // Row labels sit at x 16, level with their row of buttons.
            for (int row = 0; row < (int) std::size (styles); ++row)
                g.drawText (styles[row].name, juce::Rectangle<float> (16.0f, 34.0f + (float) row * 42.0f, 90.0f, 30.0f),
                            juce::Justification::centredLeft, true);

            g.drawText ("sliders", juce::Rectangle<float> (16.0f, 262.0f, 90.0f, 24.0f), juce::Justification::centredLeft, true);
        }

    private:
        struct Style { const char* name; const char* caption; };
        // Five styles and the five states below make 25 buttons.
        static constexpr Style styles[] { { "pill", "PILL" }, { "acid", "ACID" }, { "tab", "MIXER" },
                                          { "preset", "Warm Tape" }, { "icon", "+" } };

        struct State { const char* label; bool on; juce::Button::ButtonState state; };
        static constexpr State states[] { { "idle", false, juce::Button::buttonNormal },
                                          { "highlighted", false, juce::Button::buttonOver },
                                          { "down", false, juce::Button::buttonDown },
                                          { "on", true, juce::Button::buttonNormal },
                                          { "on, highlighted", true, juce::Button::buttonOver } };

        // Returns the slider so the caller can mark or disable it.
        juce::Slider& addSlider (juce::Slider::SliderStyle style, juce::Rectangle<int> bounds,
                                 double minimum, double maximum, double value)
        {
            // Without a text box, only the track or knob is drawn.
            auto& slider = *sliders.add (new juce::Slider (style, juce::Slider::NoTextBox));
            slider.setRange (minimum, maximum);
            slider.setValue (value, juce::dontSendNotification);
            slider.setBounds (bounds);
            addAndMakeVisible (slider);
            return slider;
        }

        // Declared first, so that it outlives the children that draw with it.
        ovra::LookAndFeel lookAndFeel;
        // Declared after lookAndFeel, so destroyed before it: members go in reverse order.
        juce::OwnedArray<juce::TextButton> buttons;
        juce::OwnedArray<juce::Slider> sliders;
    };

    /** How many pixels of the image have exactly this colour. */
    int pixelsOf (const juce::Image& image, juce::Colour colour)
    {
        // Exact colour match only, so blended edge pixels are not counted.
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    ++count;

        return count;
    }
}

TEST (Gallery, RendersOnePngPerSkin)
{
    // Each skin is drawn into its own image and its own file.
    for (const auto skin : { Skin::space, Skin::ovra })
    {
        ovra::test::UseSkin use (skin);
        const auto& palette = ovra::getPalette (skin);

        // The 2× transform makes the 680 by 380 component fill the 1360 by 760 image.
        const auto image = ovra::test::render (Gallery::width * 2, Gallery::height * 2, [] (juce::Graphics& g)
        {
            // Built inside the drawing function, while the skin is in use.
            Gallery gallery;
            g.addTransform (juce::AffineTransform::scale (2.0f));
            gallery.paintEntireComponent (g, false);
        });

        const auto name = juce::String ("gallery-") + juce::String (ovra::test::nameOf (skin)).toLowerCase();
        // The file name is "gallery-" and the skin's name in lower case.
        const auto file = ovra::test::savePng (image, name);

        // The checks below read the PNG back from disk, so they test what was written, not the
        // image in memory.
        const auto written = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (written.isValid()) << name;
        EXPECT_EQ (written.getWidth(), Gallery::width * 2);
        EXPECT_EQ (written.getHeight(), Gallery::height * 2);

        // The ground everywhere nothing else is, and solid accent where selected controls are.
        EXPECT_EQ (written.getPixelAt (2, 2), palette.background) << name;
        // The bottom-right corner, three pixels in from each edge.
        EXPECT_EQ (written.getPixelAt (written.getWidth() - 3, written.getHeight() - 3), palette.background) << name;
        // More than 500 pixels of exactly the accent colour.
        EXPECT_GT (pixelsOf (written, palette.accent), 500) << name;
    }
}
