#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

/** The small round button in the main component's top-right corner that opens the view menu: a
    circle outline with its right half filled, in the current skin's muted colour, or its text colour
    while the mouse is over it. It holds no data; its owner sets onClick.
*/
class SkinButton : public juce::Button
{
public:
    SkinButton();
    ~SkinButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinButton)
};

} // namespace ovra
