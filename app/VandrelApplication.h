#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application object: decides from the command line whether the process prints the status
    report, renders snapshots or opens the main window, and owns the settings and the window of a
    normal start for the life of the process.
*/
class VandrelApplication : public juce::JUCEApplication
{
public:
    VandrelApplication() = default;
    ~VandrelApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    /** True when the command line holds "--" anywhere: such launches run beside an open window. */
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    /** Ends a command-line mode: sets the exit code and stops the message loop before it runs. */
    void quitWith (int exitCode);

    std::unique_ptr<juce::PropertiesFile> settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelApplication)
};
