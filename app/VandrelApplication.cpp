#include "app/VandrelApplication.h"

#include "app/CommandLine.h"
#include "app/SnapshotExport.h"
#include "app/StatusReport.h"
#include "app/StoredSettings.h"
#include "app/Window.h"
#include "app/posix/CommandLineSignals.h"
#include "app/posix/StandardStreams.h"

#include <chrono>
#include <cstdio>

namespace
{
    /** The one description of the settings file: every settings object of the program is made from it. */
    juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName     = "OVRA VANDREL";
        options.folderName          = "SORVENT";
        options.filenameSuffix      = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        return options;
    }

    void complain (const juce::String& what)
    {
        std::fprintf (stderr, "ovra-vandrel: %s\n", what.toRawUTF8());
        std::fflush (stderr);
    }

    // How long a plain launch keeps trying for the lock or a hand-over, and how long it pauses
    // between two tries. The lock outlives the listening socket on the way out (the window closes and
    // the settings are saved in between) and comes before it on the way in (150-200 ms measured).
    constexpr auto instancePatience = std::chrono::milliseconds (2000);
    constexpr int retryPauseMs = 50;
}

VandrelApplication::VandrelApplication() = default;

VandrelApplication::~VandrelApplication()
{
    handOver.reset();
    window.reset();
    lostDisplayHandler.reset();
    settingsSaver.reset();
    settings.reset();
    instanceLock.reset();
    quitOnSignal.reset();
}

const juce::String VandrelApplication::getApplicationName()      { return "OVRA VANDREL"; }
const juce::String VandrelApplication::getApplicationVersion()   { return "1.0.15"; }

bool VandrelApplication::moreThanOneInstanceAllowed()
{
    return true;
}

// The decision reads the arguments one by one: the line that the framework joins them into loses
// where an argument with a quote in it ends.
void VandrelApplication::initialise (const juce::String&)
{
    const auto arguments = getCommandLineParameterArray();
    const auto choice = ovra::cli::choose (arguments);

    if (choice.mode != ovra::cli::Mode::window)
        ovra::signals::forCommandLine();

    switch (choice.mode)
    {
        case ovra::cli::Mode::status:
            if (ovra::printStatus())
                return quitWith (0);

            complain (ovra::streams::outputWasClosed() ? "standard output is closed, so the status report has nowhere to go"
                                                       : "cannot write the status report to standard output");
            return quitWith (1);

        case ovra::cli::Mode::snapshot:
            return quitWith (ovra::snapshot::run (choice.snapshotPath));

        case ovra::cli::Mode::window:
            if (! ovra::cli::allowsSeveralInstances (arguments))
            {
                using State = ovra::handover::InstanceLock::State;
                const auto giveUpAt = std::chrono::steady_clock::now() + instancePatience;

                for (;;)
                {
                    instanceLock = std::make_unique<ovra::handover::InstanceLock>();

                    if (instanceLock->state() == State::held)
                        break;

                    if (instanceLock->state() == State::unavailable)
                    {
                        complain ("single instance is off: " + instanceLock->whyUnavailable());
                        break;
                    }

                    // This user's instance runs: tell it, and once it answers, its window has come to
                    // the front. It needs only to hear of the launch, so a command line too long for
                    // the channel goes without its text (decided before sending: a second try without
                    // the text could reach a listener that has just come, in place of the first).
                    if (ovra::handover::send (ovra::handover::fitsInAMessage (getCommandLineParameters()) ? getCommandLineParameters()
                                                                                                           : juce::String(),
                                              giveUpAt))
                        return quitWith (0);

                    // Held, but no answer: that instance is starting or ending (nobody listens, or it
                    // hung up unanswered), or it is stopped or hung. Try both again for a while, so
                    // that a launch in that gap still ends in a window.
                    if (std::chrono::steady_clock::now() >= giveUpAt)
                    {
                        complain ("the open window does not answer: another instance of this user holds "
                                  "the lock but took no hand-over within 2 s; no window was opened");
                        return quitWith (1);
                    }

                    instanceLock.reset();
                    juce::Thread::sleep (retryPauseMs);
                }
            }

            return openWindow();
    }
}

void VandrelApplication::openWindow()
{
    // Without a display the framework would run on with no window at all, out of the user's reach.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        complain ("there is no display to open the window on (is DISPLAY set?)");
        return quitWith (1);
    }

    quitOnSignal = std::make_unique<ovra::signals::QuitOnSignal> ([this] { systemRequestedQuit(); });
    settings = ovra::stored::open (settingsOptions());
    settingsSaver = std::make_unique<ovra::stored::SettingsSaver> (*settings, complain);
    auto mainWindow = std::make_unique<Window> (getApplicationName(), *settings);
    lostDisplayHandler = std::make_unique<ovra::x11::LostDisplayHandler> ([this] { settingsSaver->saveNow(); });

    // On request, a line that tells a script what kind of window came up and where.
    if (juce::SystemStats::getEnvironmentVariable ("OVRA_WINDOW_CHECK", {}).isNotEmpty() && mainWindow->getPeer() != nullptr)
    {
        std::printf ("%s\n", mainWindow->checkLine().toRawUTF8());
        std::fflush (stdout);
    }

    window = std::move (mainWindow);

    // Only the launch that holds the user's single-instance lock is found by later plain launches. It
    // listens in the folder its lock is in, opened once when the lock was taken. A launch counts as
    // handed over only once the window has come forward for it: the listener's thread passes it here,
    // and the answer goes from the message thread after the act.
    if (instanceLock != nullptr && instanceLock->state() == ovra::handover::InstanceLock::State::held)
        handOver = std::make_unique<ovra::handover::Listener> (instanceLock->folder(),
                                                               [this] (const juce::String& otherCommandLine, ovra::handover::Reply reply)
                                                               {
                                                                   juce::MessageManager::callAsync ([this, otherCommandLine, reply]() mutable
                                                                   {
                                                                       answerHandOver (otherCommandLine, reply);
                                                                   });
                                                               });
}

void VandrelApplication::answerHandOver (const juce::String& otherCommandLine, ovra::handover::Reply& reply)
{
    // No longer pending: the application has begun to quit, and the launch tries again until it can
    // open its own window. That is also why `this` is still alive here: the listener goes first.
    if (! reply.isPending())
        return;

    // An ending signal may have come before this launch and still wait behind it: the message loop
    // reads its own queue before the signal's descriptor. Answered, the window would then close and
    // leave the launch with no window at all.
    if (quitOnSignal != nullptr && quitOnSignal->hasRequestWaiting())
        return systemRequestedQuit();

    anotherInstanceStarted (otherCommandLine);
    reply.confirm();
}

void VandrelApplication::shutdown()
{
    handOver.reset();

    // Saved while the window and the lost-display handler are still there: taking the window down
    // talks to the display, and a display found gone then ends the process through the handler.
    if (settingsSaver != nullptr && ! settingsSaver->saveNow())
        setApplicationReturnValue (1);

    window.reset();
    lostDisplayHandler.reset();
    settingsSaver.reset();
    settings.reset();
    instanceLock.reset();

    // Last: until the settings are saved, an ending signal changes nothing, and a second one of a
    // kind ends the process.
    quitOnSignal.reset();
}

void VandrelApplication::anotherInstanceStarted (const juce::String&)
{
    if (window != nullptr)
        window->toFront (true);
}

void VandrelApplication::systemRequestedQuit()
{
    // From now on no launch is answered: those waiting and those to come try again until this
    // instance has let its lock go, then open their own window.
    handOver.reset();
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

void VandrelApplication::quitWith (int exitCode)
{
    setApplicationReturnValue (exitCode);
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
