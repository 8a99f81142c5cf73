#include "look/Legible.h"

#include <cmath>

namespace ovra::legible
{

namespace
{
    struct Linear
    {
        float red, green, blue;
    };

    float linearChannel (juce::uint8 value)
    {
        const auto c = (float) value / 255.0f;

        // WCAG 2.0's threshold, 0.03928, not the sRGB standard's 0.04045: the ratios are WCAG's.
        return c <= 0.03928f ? c / 12.92f
                             : std::pow ((c + 0.055f) / 1.055f, 2.4f);
    }

    Linear linear (juce::Colour colour)
    {
        return { linearChannel (colour.getRed()), linearChannel (colour.getGreen()), linearChannel (colour.getBlue()) };
    }

    float luminanceOf (Linear c)
    {
        return 0.2126f * c.red + 0.7152f * c.green + 0.0722f * c.blue;
    }

    float ratioOf (float luminanceA, float luminanceB)
    {
        return (juce::jmax (luminanceA, luminanceB) + 0.05f) / (juce::jmin (luminanceA, luminanceB) + 0.05f);
    }
}

float luminance (juce::Colour colour)
{
    return luminanceOf (linear (colour));
}

float contrast (juce::Colour a, juce::Colour b)
{
    return ratioOf (luminance (a), luminance (b));
}

juce::Colour reach (juce::Colour foreground, juce::Colour background, float minimumRatio)
{
    // The ground's luminance is computed once and reused for every candidate.
    const auto ground = luminance (background);

    if (ratioOf (luminance (foreground), ground) >= minimumRatio)
        return foreground.withAlpha ((juce::uint8) 0xff);

    // The saturation is the hue-saturation-brightness one, although the candidates are made in the
    // hue-saturation-lightness model: lifted tones come out more saturated than the foreground.
    const auto hue        = foreground.getHue();
    const auto saturation = foreground.getSaturation();
    const auto lightness  = foreground.getLightness();

    const auto lighten = ground < 0.18f;

    for (int step = 1; step <= 100; ++step)
    {
        const auto candidateLightness = lighten ? ((float) step / 100.0f) * (1.0f - lightness) + lightness
                                                : ((float) step / -100.0f + 1.0f) * lightness;

        const auto candidate = juce::Colour::fromHSL (hue, saturation, candidateLightness, 1.0f);

        if (ratioOf (luminance (candidate), ground) >= minimumRatio)
            return candidate;
    }

    return lighten ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
}

} // namespace ovra::legible
