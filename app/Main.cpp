#include "app/CommandLine.h"
#include "app/EndingSignals.h"
#include "app/VandrelApplication.h"

#include <cstdio>

// START_JUCE_APPLICATION, with one step before the framework sees the arguments: it reads them as
// UTF-8 and trusts them to be so, and bytes that are not (a Latin-1 file name, say) make it read and
// write past its strings and mangle a path into another. Such a command line is refused whole.
JUCE_CREATE_APPLICATION_DEFINE (VandrelApplication)

extern "C" int main (int argc, char* argv[])
{
    ovra::signals::noteIgnoredAtStart();

    if (const auto place = ovra::cli::firstArgumentThatIsNotText (argc, argv); place > 0)
    {
        std::fprintf (stderr, "ovra-vandrel: argument %d is not UTF-8 text, which the program cannot read; it did nothing\n", place);
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
