// Linear and rotary sliders of the look and feel.

#include "look/LookAndFeel.h"

#include <cmath>

namespace ovra
{

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Every style is drawn as one horizontal bar with a single thumb at sliderPos: the application
    // has no vertical or two-value sliders to tell apart.
    const auto& palette = currentPalette();
    const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);

    const auto t = palette.glow ? 2.0f : 3.0f;
    const auto cy = area.getY() + area.getHeight() * 0.5f;

    g.setColour (palette.track);
    g.fillRoundedRectangle ({ area.getX(), cy - t * 0.5f, area.getWidth(), t }, t * 0.5f);

    // A range that reaches below zero fills from the middle of the bar, wherever its zero lies.
    const auto bipolar = slider.getMinimum() < 0.0;
    const auto origin = bipolar ? area.getX() + area.getWidth() * 0.5f : area.getX();
    const juce::Rectangle<float> span (juce::jmin (sliderPos, origin), cy - t * 0.5f, std::abs (sliderPos - origin), t);

    if (palette.glow)
    {
        g.setColour (palette.accent.withAlpha (0.2f));
        g.fillRoundedRectangle (span.expanded (0.0f, 3.0f), 3.0f);

        if (bipolar)
        {
            g.setColour (palette.muted);
            g.fillRect (juce::Rectangle<float> (origin - 0.5f, cy - 5.0f, 1.0f, 10.0f));
        }
    }

    g.setColour (palette.accent);
    g.fillRoundedRectangle (span, t * 0.5f);

    g.setColour (palette.text);

    if (palette.glow)
        g.fillRect (juce::Rectangle<float> (sliderPos - 1.5f, cy - 6.0f, 3.0f, 12.0f));
    else
        g.fillEllipse (sliderPos - 4.5f, cy - 4.5f, 9.0f, 9.0f);
}

//==============================================================================
namespace
{
    /** The geometry shared by both skins' rotary sliders. Angles are the framework's: radians,
        clockwise from 12 o'clock.
    */
    struct Dial
    {
        juce::Point<float> centre;
        float radius;
        bool large;

        juce::Point<float> at (float r, float angle) const
        {
            return centre.getPointOnCircumference (r, angle);
        }

        /** An arc of radius r; one of radius 0 or less is an empty path, so nothing gets stroked. */
        juce::Path arc (float r, float from, float to) const
        {
            juce::Path path;
            path.addCentredArc (centre.x, centre.y, r, r, 0.0f, from, to, true);
            return path;
        }

        juce::Rectangle<float> square (float r) const
        {
            return { centre.x - r, centre.y - r, 2.0f * r, 2.0f * r };
        }
    };
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float position, float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& palette = currentPalette();
    const auto bipolar = (bool) slider.getProperties().getWithDefault ("bipolar", false);
    const auto enabled = slider.isEnabled();
    const auto hovered = slider.isMouseOverOrDragging();

    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (2.0f);
    const auto diameter = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const Dial dial { bounds.getCentre(), diameter * 0.5f, diameter > 56.0f };
    const auto r = dial.radius;

    // Positions outside 0 to 1 are drawn as given, beyond the ends of the range.
    const auto angle = startAngle + position * (endAngle - startAngle);
    const auto origin = bipolar ? (startAngle + endAngle) * 0.5f : startAngle;
    const auto lo = juce::jmin (angle, origin), hi = juce::jmax (angle, origin);
    const auto hasValueArc = std::abs (angle - origin) > 0.01f;
    const auto valueColour = enabled ? palette.accent : palette.muted;
    const auto roundStroke = [] (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };

    if (palette.glow)
    {
        // The ticks between the arc's origin and the value light up, with a little slack so that a
        // tick lying exactly on either end counts.
        const auto divisions = dial.large ? 36 : 24;

        for (int i = 0; i <= divisions; ++i)
        {
            const auto theta = startAngle + (endAngle - startAngle) * (float) i / (float) divisions;
            const auto lit = enabled && lo - 0.001f <= theta && theta <= hi + 0.001f;
            const auto inner = i % 6 == 0 ? r - 6.0f : r - 4.0f;

            g.setColour (lit ? palette.accent.withAlpha (0.9f) : palette.track.brighter (0.25f));
            g.drawLine ({ dial.at (r - 1.0f, theta), dial.at (inner, theta) }, 1.2f);
        }

        const auto rt = dial.large ? r - 11.0f : r - 9.0f;

        g.setColour (palette.track);
        g.strokePath (dial.arc (rt, startAngle, endAngle), juce::PathStrokeType (1.0f));

        if (hasValueArc)
        {
            const auto value = dial.arc (rt, lo, hi);

            g.setColour (valueColour.withAlpha (0.18f));
            g.strokePath (value, roundStroke (dial.large ? 9.0f : 7.0f));
            g.setColour (valueColour);
            g.strokePath (value, roundStroke (dial.large ? 2.5f : 2.0f));
        }

        // A slider too small to leave room for a knob inside its arc gets none: a knob of negative
        // radius would come out mirrored, its pointer facing away from the value.
        const auto rk = dial.large ? rt - 8.0f : rt - 6.0f;

        if (rk <= 0.0f)
            return;

        const auto knob = dial.square (rk);

        g.setColour (palette.inset.withAlpha (0.9f));
        g.fillEllipse (knob);
        g.setColour (palette.accent.withAlpha (hovered ? 0.6f : 0.25f));
        g.drawEllipse (knob, 1.0f);

        const auto dot = dial.large ? 5.0f : 4.0f;
        g.setColour (enabled ? palette.text : palette.text.withAlpha (0.4f));
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (dial.at (0.8f * rk, angle)));
    }
    else
    {
        const auto rt = r - 1.5f;
        const auto thickness = dial.large ? 3.0f : 2.0f;
        const auto stroke = roundStroke (thickness);

        g.setColour (palette.track);
        g.strokePath (dial.arc (rt, startAngle, endAngle), stroke);

        if (hasValueArc)
        {
            g.setColour (valueColour);
            g.strokePath (dial.arc (rt, lo, hi), stroke);
        }

        const auto rk = r - thickness - 4.0f;

        if (rk <= 0.0f)
            return;

        const auto knob = dial.square (rk);

        // Lit from above: a straight top-to-bottom shade, lighter while the mouse is on the slider.
        const auto left = dial.centre.x - rk;
        g.setGradientFill (juce::ColourGradient (palette.raised.brighter (hovered ? 0.18f : 0.1f), left, dial.centre.y - rk,
                                                 palette.inset, left, dial.centre.y + rk, false));
        g.fillEllipse (knob);

        g.setColour (palette.line.brighter (0.15f));
        g.drawEllipse (knob.reduced (0.5f), 1.0f);

        g.setColour (palette.text.withAlpha (enabled ? 0.95f : 0.4f));
        g.drawLine ({ dial.at (0.35f * rk, angle), dial.at (0.85f * rk, angle) }, dial.large ? 2.5f : 1.8f);
    }
}

} // namespace ovra
