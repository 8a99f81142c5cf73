#include "app/CommandLine.h"
#include "app/VandrelApplication.h"
#include "app/posix/EndingSignals.h"
#include "app/posix/FileRights.h"
#include "app/posix/Home.h"
#include "app/posix/PrivateFolder.h"
#include "app/posix/StandardStreams.h"

#include <cstdio>

// START_JUCE_APPLICATION, with a few steps before the framework starts: the umask is noted while no
// other thread runs, for where it cannot be read without setting it; the ending signals that the
// process was started to ignore are noted (the framework sets a SIGINT handler of its own over an
// ignored one); standard streams that are closed are opened on /dev/null, so that no file of the
// framework's takes their numbers (when /dev/null cannot be had, it stops there, exit code 1); the
// arguments are checked; HOME is settled (ovra::home), and so is XDG_RUNTIME_DIR, taken out when it
// names no folder fit to hold the private folder (ovra::handover), and then the desktop's settings
// store that the framework's programs use, which would make a home folder that does not exist. The
// framework reads the arguments as UTF-8 and trusts them to be so, and bytes that are not (a
// Latin-1 file name, say) make it read and write past its strings and mangle a path into another.
// Such a command line is refused whole.
JUCE_CREATE_APPLICATION_DEFINE (VandrelApplication)

extern "C" int main (int argc, char* argv[])
{
    ovra::files::noteUmaskAtStart();
    ovra::signals::noteIgnoredAtStart();

    if (! ovra::streams::secure())
    {
        if (ovra::streams::errorsAreOpen())
            std::fputs ("ovra-vandrel: a standard stream was closed at start and /dev/null cannot be opened in its place, "
                        "so a file of the program's would take its number; it did nothing\n", stderr);

        return 1;
    }

    if (const auto place = ovra::cli::firstArgumentThatIsNotText (argc, argv); place > 0)
    {
        std::fprintf (stderr, "ovra-vandrel: argument %d is not UTF-8 text, which the program cannot read; it did nothing\n", place);
        return 1;
    }

    ovra::home::settle();
    ovra::handover::settleRuntimeVariable();
    ovra::home::keepDesktopSettingsOutOfAMissingHome();

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
