// Text buttons of the look and feel, in the five styles that a button picks with its property "style".

#include "look/Legible.h"
#include "look/LookAndFeel.h"

namespace ovra
{

namespace
{
    enum class Style { pill, acid, tab, preset, icon };

    /** The button's style. Names are matched exactly, case included, so that anything unknown, and a
        button that names no style, draws as the pill.
    */
    Style styleOf (const juce::Button& button)
    {
        const auto name = button.getProperties().getWithDefault ("style", "pill").toString();

        if (name == "tab")      return Style::tab;
        if (name == "preset")   return Style::preset;
        if (name == "icon")     return Style::icon;
        if (name == "acid")     return Style::acid;

        return Style::pill;
    }

    /** The colour of a selected button of the pill family: "acid" has the skin's second accent. */
    juce::Colour selectedFill (Style style, const Palette& palette)
    {
        return style == Style::acid ? palette.acid : palette.accent;
    }

    struct Caption
    {
        juce::Colour colour;
        juce::Font font;
    };

    Caption captionOf (Style style, bool on, bool highlighted, const Palette& palette)
    {
        // Quiet captions stand on the window background, or on the button's own fill for the pill family.
        const auto quietOn = [&palette] (juce::Colour ground) { return legible::reach (palette.muted, ground, 5.0f); };

        switch (style)
        {
            case Style::tab:
                return { on ? palette.text : highlighted ? palette.text.withAlpha (0.8f) : quietOn (palette.background),
                         LookAndFeel::heading (palette.glow ? 12.5f : 15.0f) };

            case Style::icon:
                return { highlighted ? palette.text : quietOn (palette.background), LookAndFeel::font (16.0f) };

            case Style::preset:
                return { highlighted ? palette.accent : palette.text, LookAndFeel::font (16.5f) };

            case Style::pill:
            case Style::acid:
                break;
        }

        const auto selected = palette.glow ? selectedFill (style, palette) : palette.inset;
        return { on ? selected : highlighted ? palette.text : quietOn (palette.raised), LookAndFeel::font (12.5f) };
    }
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // The colour the framework passes in comes from the button's colour ids: it is ignored, so that
    // every button follows the skin.
    const auto& palette = currentPalette();
    const auto style = styleOf (button);
    const auto on = button.getToggleState();

    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    const auto pillCorner = r.getHeight() * 0.5f;

    if (style == Style::preset)
        return;

    if (style == Style::tab)
    {
        if (! on)
            return;

        // Bars of a fixed width, centred on the button, resting on its bottom edge.
        const auto cx = r.getCentreX(), b = r.getBottom();

        if (palette.glow)
        {
            g.setColour (palette.accent.withAlpha (0.25f));
            g.fillRoundedRectangle ({ cx - 16.0f, b - 5.0f, 32.0f, 5.0f }, 2.5f);
            g.setColour (palette.accent);
            g.fillRoundedRectangle ({ cx - 12.0f, b - 3.0f, 24.0f, 1.5f }, 1.0f);
        }
        else
        {
            g.setColour (palette.accent);
            g.fillRoundedRectangle ({ cx - 9.0f, b - 3.0f, 18.0f, 2.5f }, 1.0f);
        }

        return;
    }

    if (style == Style::icon)
    {
        if (highlighted || down)
        {
            g.setColour (palette.glow ? palette.accent.withAlpha (0.12f) : palette.raised);
            g.fillRoundedRectangle (r, pillCorner);
        }

        return;
    }

    // The pill family. Unselected, "acid" looks like "pill": only the selected button shows its colour.
    const auto fill = selectedFill (style, palette);

    if (palette.glow)
    {
        if (on)
        {
            g.setColour (fill.withAlpha (0.18f));
            g.fillRoundedRectangle (r, 3.0f);
            g.setColour (fill);
            g.drawRoundedRectangle (r, 3.0f, 1.2f);
        }
        else
        {
            g.setColour (palette.inset.withAlpha (highlighted ? 0.95f : 0.7f));
            g.fillRoundedRectangle (r, 3.0f);
            g.setColour (palette.accent.withAlpha (highlighted ? 0.5f : 0.25f));
            g.drawRoundedRectangle (r, 3.0f, 1.0f);
        }
    }
    else
    {
        if (on)
        {
            g.setColour (fill);
            g.fillRoundedRectangle (r, pillCorner);
        }
        else
        {
            g.setColour (highlighted ? palette.raised.brighter (0.08f) : palette.raised);
            g.fillRoundedRectangle (r, pillCorner);
            g.setColour (palette.line.brighter (0.1f));
            g.drawRoundedRectangle (r, pillCorner, 1.0f);
        }
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    // A pressed button is always highlighted as well, so its caption follows the highlight alone.
    const auto caption = captionOf (styleOf (button), button.getToggleState(), highlighted, currentPalette());

    g.setColour (caption.colour);
    g.setFont (caption.font);
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, true);
}

} // namespace ovra
