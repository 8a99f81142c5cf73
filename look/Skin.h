#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

/** The two skins. The values are what the settings file stores under "skin". */
enum class Skin : int
{
    ovra  = 0,
    space = 1
};

/** The process-wide current skin: SPACE until a main component sets the stored one. Read by every
    painting routine; written only by MainComponent::applySkin.
*/
inline Skin& currentSkin()
{
    static Skin skin = Skin::space;
    return skin;
}

/** The colours of one skin. `glow` selects the SPACE variant of every drawing routine. */
struct Palette
{
    juce::Colour background;   // the window background
    juce::Colour surface;      // panels and alert windows; the ground of panel titles
    juce::Colour line;         // thin outlines in the OVRA skin
    juce::Colour inset;        // the darkest fill: menus, tooltips, editors; text on accent fills
    juce::Colour raised;       // raised controls in the OVRA skin
    juce::Colour edge;         // a further border tone
    juce::Colour track;        // editor outlines and slider tracks
    juce::Colour muted;        // secondary text and idle icons
    juce::Colour text;         // primary text
    juce::Colour accent;       // the skin's accent
    juce::Colour acid;         // a second accent, for the "acid" button style
    bool glow;
};

/** The palette of a skin: SPACE for Skin::space, OVRA for every other value. Both palettes are built
    on the first call and never change, so a reference stays valid for the life of the process.
*/
inline const Palette& getPalette (Skin skin)
{
    static const Palette ovraPalette {
        juce::Colour (0xff1a1917), juce::Colour (0xff201f1c), juce::Colour (0xff2c2b27), juce::Colour (0xff131211),
        juce::Colour (0xff242320), juce::Colour (0xff504f49), juce::Colour (0xff3a3934), juce::Colour (0xff77756b),
        juce::Colour (0xffefeee9), juce::Colour (0xffe55c2b), juce::Colour (0xffc8db45), false
    };

    static const Palette spacePalette {
        juce::Colour (0xff05070b), juce::Colour (0xff0a0e15), juce::Colour (0xff1b2b38), juce::Colour (0xff03050a),
        juce::Colour (0xff0f1620), juce::Colour (0xff2a3c4e), juce::Colour (0xff1a2633), juce::Colour (0xff5f7a8f),
        juce::Colour (0xffdcf4ff), juce::Colour (0xff3ee6ff), juce::Colour (0xffb06cff), true
    };

    return skin == Skin::space ? spacePalette : ovraPalette;
}

/** The palette of the current skin: what every painting routine looks up when it starts. */
inline const Palette& currentPalette()
{
    return getPalette (currentSkin());
}

} // namespace ovra
