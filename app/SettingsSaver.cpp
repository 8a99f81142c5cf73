#include "app/SettingsSaver.h"

#include "app/StoredSettings.h"

namespace ovra::stored
{

SettingsSaver::SettingsSaver (juce::PropertiesFile& settingsToSave, std::function<void (const juce::String&)> onFailure)
    : settings (settingsToSave), tell (std::move (onFailure))
{
    settings.addChangeListener (this);

    // A change made before this object came (the window's first skin, say) has sent its message already.
    if (settings.needsToBeSaved())
        startTimer (delayMilliseconds);
}

SettingsSaver::~SettingsSaver()
{
    stopTimer();
    settings.removeChangeListener (this);
    settings.setNeedsToBeSaved (false);
}

bool SettingsSaver::saveNow()
{
    stopTimer();
    const auto saved = save (settings);

    if (saved.wasOk())
    {
        lastFailure.clear();
        return true;
    }

    const auto line = "cannot save the settings to " + fileOf (settings).getFullPathName() + ": " + saved.getErrorMessage();

    if (line != lastFailure && tell != nullptr)
        tell (line);

    lastFailure = line;
    return false;
}

void SettingsSaver::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Every change starts the delay afresh, as the framework's own timer did.
    if (settings.needsToBeSaved())
        startTimer (delayMilliseconds);
}

void SettingsSaver::timerCallback()
{
    saveNow();
}

} // namespace ovra::stored
