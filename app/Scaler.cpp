#include "app/Scaler.h"

#include "app/Fit.h"

VandrelApplication::Scaler::Scaler (juce::PropertiesFile& settings)
    : mainComponent (settings)
{
    addAndMakeVisible (mainComponent);
    setSize (ovra::fit::logicalWidth, mainComponent.getHeight());
}

VandrelApplication::Scaler::~Scaler() = default;

void VandrelApplication::Scaler::resized()
{
    // No area, no scale (see Window::resized): the transform stays as it was, never singular.
    if (getLocalBounds().isEmpty())
        return;

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto contentHeight = mainComponent.getHeight();
    const auto s = ovra::fit::scaleToShow (getWidth(), getHeight(), contentHeight);

    // Centred along the axis with room to spare; the window's black shows in the bands beside it.
    mainComponent.setTransform (juce::AffineTransform::scale (s)
                                    .translated ((width - (float) ovra::fit::logicalWidth * s) / 2.0f,
                                                 (height - (float) contentHeight * s) / 2.0f));
}
