#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace ovra::stored
{

/** Saves the window's settings 3 s after a change, and when asked to at the close, always through
    ovra::stored::save, so that every save is checked and a failure is told.

    A failure is reported through `onFailure` with one line of text (the file and the reason); the same
    failure again, before a save has succeeded, is not told twice. Changes that fail to be saved stay
    pending: the next change, or the close, tries again.

    Listens to the settings' change messages, which the framework sends on every change; the settings
    must have come from ovra::stored::open, whose framework timer never saves. Made and used on the
    message thread. When it goes, the settings no longer save anything on their own: what was not
    saved by then is not written by the framework's destructor either.
*/
class SettingsSaver : private juce::ChangeListener,
                      private juce::Timer
{
public:
    SettingsSaver (juce::PropertiesFile& settings, std::function<void (const juce::String&)> onFailure);
    ~SettingsSaver() override;

    /** Saves what is pending now. False, after telling why, when changes stay unsaved. */
    bool saveNow();

    /** The delay between a change and its save. */
    static constexpr int delayMilliseconds = 3000;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::PropertiesFile& settings;
    std::function<void (const juce::String&)> tell;
    juce::String lastFailure;

    JUCE_DECLARE_NON_COPYABLE (SettingsSaver)
};

} // namespace ovra::stored
