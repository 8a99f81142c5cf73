#pragma once

#include "app/MainComponent.h"
#include "app/VandrelApplication.h"

/** The main window's content: holds the main component and draws it uniformly scaled to fit and
    centred, so that no code of the main component ever sees the window's real size.
*/
class VandrelApplication::Scaler : public juce::Component
{
public:
    explicit Scaler (juce::PropertiesFile& settings);
    ~Scaler() override;

    void resized() override;

    ovra::MainComponent mainComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Scaler)
};
