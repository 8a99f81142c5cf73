/*
 * Draws with a fresh look and feel while the skin is applied, into a recording context covering
 * the area, and returns what was recorded.
 */
#include "tests/support/Drawing.h"
#include "tests/support/Skins.h"

namespace ovra::test
{

RecordingContext recordDrawing (Skin skin, juce::Rectangle<int> area,
                                const std::function<void (LookAndFeel&, juce::Graphics&)>& draw)
{
    UseSkin use (skin);
    LookAndFeel lookAndFeel;
    RecordingContext context (area);
    juce::Graphics g (context);
    draw (lookAndFeel, g);
    return context;
}

} // namespace ovra::test
