/*
 * Sets up the application's look: the constructor gives this look its own copy of the Saira
 * typeface as default and copies the current palette's colours onto the framework's colour ids.
 * The static font and heading helpers do not use that copy. They draw their typefaces from a
 * process-wide singleton made on first use and released at framework shutdown. Heading follows the
 * palette: without glow it is the plain font.
 */
#include "look/LookAndFeel.h"

#include <BinaryData.h>

namespace ovra
{

namespace
{
    // Returns null when the embedded data cannot be loaded; the callers below fall back to a
    // framework font then.
    juce::Typeface::Ptr makeTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    /** The typefaces that the static fonts share across the process, each made on first use.

        Held by the framework's shutdown list rather than by plain statics, so that they are released
        when the framework shuts down, before its leak checks run at exit.
    */
    class SharedTypefaces : private juce::DeletedAtShutdown
    {
    public:
        // Clears the singleton's pointer so that it never refers to this deleted object.
        ~SharedTypefaces() override     { clearSingletonInstance(); }

        juce::Typeface::Ptr saira()
        {
            // Tested on every call, so a null result is tried again on the next call.
            if (sairaTypeface == nullptr)
                sairaTypeface = makeTypeface (BinaryData::SairaCondensedSemiBold_ttf, BinaryData::SairaCondensedSemiBold_ttfSize);

            return sairaTypeface;
        }

        juce::Typeface::Ptr syncopate()
        {
            if (syncopateTypeface == nullptr)
                syncopateTypeface = makeTypeface (BinaryData::SyncopateBold_ttf, BinaryData::SyncopateBold_ttfSize);

            return syncopateTypeface;
        }

        // With false, getInstance makes a fresh instance if it is asked for one after the shutdown
        // deletion.
        JUCE_DECLARE_SINGLETON (SharedTypefaces, false)

    private:
        juce::Typeface::Ptr sairaTypeface, syncopateTypeface;
    };

    JUCE_IMPLEMENT_SINGLETON (SharedTypefaces)
}

LookAndFeel::LookAndFeel()
    : saira (makeTypeface (BinaryData::SairaCondensedSemiBold_ttf, BinaryData::SairaCondensedSemiBold_ttfSize))
{
    setDefaultSansSerifTypeface (saira);
    applyColours();
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::applyColours()
{
    // Read at the moment of the call, so the colours follow whichever palette is current then.
    const auto& palette = currentPalette();

    const std::pair<int, juce::Colour> fromPalette[] {
        { juce::ResizableWindow::backgroundColourId,        palette.background },
        { juce::PopupMenu::backgroundColourId,              palette.inset },
        { juce::PopupMenu::textColourId,                    palette.text },
        { juce::PopupMenu::headerTextColourId,              palette.muted },
        { juce::PopupMenu::highlightedBackgroundColourId,   palette.accent },
        { juce::PopupMenu::highlightedTextColourId,         palette.inset },
        { juce::TooltipWindow::backgroundColourId,          palette.inset },
        { juce::TooltipWindow::textColourId,                palette.text },
        { juce::AlertWindow::backgroundColourId,            palette.surface },
        { juce::AlertWindow::textColourId,                  palette.text },
        { juce::TextEditor::backgroundColourId,             palette.inset },
        { juce::TextEditor::textColourId,                   palette.text },
        { juce::TextEditor::outlineColourId,                palette.track },
        { juce::TextEditor::focusedOutlineColourId,         palette.accent },
        { juce::TextButton::buttonColourId,                 palette.raised },
        { juce::TextButton::textColourOffId,                palette.text },
        { juce::BubbleComponent::backgroundColourId,        palette.inset },
        { juce::BubbleComponent::outlineColourId,           palette.line },
    };

    for (const auto& [id, colour] : fromPalette)
        setColour (id, colour);
}

juce::Font LookAndFeel::font (float size)
{
    // A font that names no typeface is resolved through the framework's default look and feel, which
    // this one never is; so the standard font names its typeface itself.
    const auto typeface = SharedTypefaces::getInstance()->saira();

    // Sizes below 14 are raised: 10 gives 14, 20 stays 20.
    const auto height = juce::jmax (size, 14.0f);
    const auto base = typeface != nullptr ? juce::Font (typeface).withHeight (height)
                                          : juce::Font (height, juce::Font::plain);

    return base.withExtraKerningFactor (0.06f);
}

juce::Font LookAndFeel::heading (float size)
{
    if (! currentPalette().glow)
        return font (size);

    const auto syncopate = SharedTypefaces::getInstance()->syncopate();

    // Syncopate is set at 72% of the size, with a floor of 14 / 1.617 ≈ 8.66: 20 gives 14.4, 10
    // gives 8.66.
    const auto height = juce::jmax (size * 0.72f, 14.0f / 1.617f);
    const auto base = syncopate != nullptr ? juce::Font (syncopate).withHeight (height)
                                           : juce::Font (height, juce::Font::bold);

    return base.withExtraKerningFactor (0.18f);
}

} // namespace ovra
