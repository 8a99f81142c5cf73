#pragma once

#include "app/HandOver.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The application object: decides from the command line whether the process prints the status
    report, renders snapshots or opens the main window, and owns the settings and the window of a
    normal start for the life of the process.
*/
class VandrelApplication : public juce::JUCEApplication
{
public:
    VandrelApplication();
    ~VandrelApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    /** True when an argument holds "--" anywhere: such launches run beside an open window. */
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    class Window;
    class Scaler;

private:
    /** Ends a command-line mode: sets the exit code and stops the message loop before it runs. */
    void quitWith (int exitCode);

    /** The normal start: the settings, then the main window, which shows itself. */
    void openWindow();

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<Window> window;

    // The framework's own forwarding of a second launch does nothing on this system: the running
    // instance hears of it through this channel instead, and a forwarded launch speaks through it.
    std::unique_ptr<ovra::handover::Listener> handOver;
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelApplication)
};
