#pragma once

#include "look/LookAndFeel.h"
#include "tests/support/RecordingContext.h"

#include <functional>

namespace ovra::test
{

/** Records what a drawing routine of a fresh look and feel draws in a skin, into a context that covers
    this area; the skin is put back afterwards.
*/
RecordingContext recordDrawing (Skin skin, juce::Rectangle<int> area,
                                const std::function<void (LookAndFeel&, juce::Graphics&)>& draw);

} // namespace ovra::test
