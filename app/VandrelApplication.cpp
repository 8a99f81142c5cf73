#include "app/VandrelApplication.h"

#include "app/CommandLine.h"
#include "app/SnapshotExport.h"
#include "app/StatusReport.h"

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

    void complain (const char* what)
    {
        std::fprintf (stderr, "ovra-vandrel: %s\n", what);
        std::fflush (stderr);
    }
}

VandrelApplication::~VandrelApplication()
{
    shutdown();
}

const juce::String VandrelApplication::getApplicationName()      { return "OVRA VANDREL"; }
const juce::String VandrelApplication::getApplicationVersion()   { return "1.0.15"; }

bool VandrelApplication::moreThanOneInstanceAllowed()
{
    return ovra::cli::allowsSeveralInstances (getCommandLineParameters());
}

void VandrelApplication::initialise (const juce::String& commandLine)
{
    const auto choice = ovra::cli::choose (commandLine);

    switch (choice.mode)
    {
        case ovra::cli::Mode::status:
            if (ovra::printStatus())
                return quitWith (0);

            complain ("cannot write the status report to standard output");
            return quitWith (1);

        case ovra::cli::Mode::snapshot:
            return quitWith (ovra::snapshot::run (choice.snapshotPath, settingsOptions()));

        case ovra::cli::Mode::window:
            complain ("the window is not available in this build yet");
            return quitWith (1);
    }
}

void VandrelApplication::shutdown()
{
    settings.reset();
}

void VandrelApplication::anotherInstanceStarted (const juce::String&)
{
}

void VandrelApplication::systemRequestedQuit()
{
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

void VandrelApplication::quitWith (int exitCode)
{
    setApplicationReturnValue (exitCode);
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
