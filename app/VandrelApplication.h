#pragma once

#include "app/LostDisplayHandler.h"
#include "app/QuitOnSignal.h"
#include "app/SettingsSaver.h"
#include "app/posix/HandOver.h"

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

    /** Always true: the framework's single-instance lock is one file for the whole machine, which
        another user's instance can hold or leave unusable. A plain launch takes the user's own lock in
        initialise() instead; a command line with "--" anywhere runs beside an open window.
    */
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

    /** On the message thread: brings the window forward for a later launch and answers it, unless the
        application is quitting, when the launch goes unanswered.
    */
    void answerHandOver (const juce::String& otherCommandLine, ovra::handover::Reply& reply);

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<Window> window;

    // Every save of a window start's settings, checked: a choice that cannot be saved is told on
    // standard error, and a close that leaves one unsaved ends with exit code 1. The lost-display
    // handler saves them too; it comes after the window and goes after it, so that a display lost
    // while the window is taken down finds the settings saved or saves them.
    std::unique_ptr<ovra::stored::SettingsSaver> settingsSaver;
    std::unique_ptr<ovra::x11::LostDisplayHandler> lostDisplayHandler;

    // One instance per user: a plain launch that finds the lock held hands its command line over
    // through the channel and ends once the window answers, trying the lock and the channel again for
    // about 2 s while the holder is starting or ending (and ending with exit code 1 if neither ever
    // works); the one that holds it listens there until it starts to quit. When no lock can be had at all, the window opens all the same, and
    // standard error says that single instance is off.
    std::unique_ptr<ovra::handover::InstanceLock> instanceLock;
    std::unique_ptr<ovra::handover::Listener> handOver;

    // A window start ends on a logout, a closed terminal or Ctrl-C as it does when its window is closed.
    std::unique_ptr<ovra::signals::QuitOnSignal> quitOnSignal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelApplication)
};
