#include "app/posix/GuardedTemporaryFile.h"

#include "app/posix/EndingSignals.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace ovra::signals
{

namespace
{
    // What the handler removes: a signal handler can reach nothing but static storage.
    char pathToRemove[PATH_MAX];
    volatile sig_atomic_t hasPathToRemove = 0;

    struct sigaction before[std::size (ending)];
    bool taken[std::size (ending)] {};

    // Set while a handler that was there before, and asked to run only once (SA_RESETHAND), has not
    // had its signal yet.
    volatile sig_atomic_t onceLeft[std::size (ending)] {};

    bool runsOnce (const struct sigaction& handling)
    {
        return (handling.sa_flags & SA_RESETHAND) != 0 && (handling.sa_flags & SA_SIGINFO) == 0
            && handling.sa_handler != SIG_DFL && handling.sa_handler != SIG_IGN;
    }

    void removeAndEnd (int signalNumber)
    {
        // A handler that runs once, such as the window's request to quit, takes the first signal as it
        // would have without the file: it ends nothing, and the file is renamed or removed as usual.
        // After it, the signal's default would have ended the process: the file goes first.
        for (size_t i = 0; i < std::size (ending); ++i)
        {
            if (ending[i] == signalNumber && onceLeft[i] != 0)
            {
                onceLeft[i] = 0;
                before[i].sa_handler (signalNumber);
                return;
            }
        }

        if (hasPathToRemove != 0)
            ::unlink (pathToRemove);

        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset (&byDefault.sa_mask);
        ::sigaction (signalNumber, &byDefault, nullptr);

        // Held back until the handler returns, then it ends the process by its default action.
        ::raise (signalNumber);
    }

    void takeSignals()
    {
        struct sigaction handler {};
        handler.sa_handler = removeAndEnd;
        sigemptyset (&handler.sa_mask);

        for (size_t i = 0; i < std::size (ending); ++i)
        {
            onceLeft[i] = 0;

            // Read first, so that the handler finds what it forwards to in place.
            taken[i] = ! ignoredAtStart (ending[i]) && ::sigaction (ending[i], nullptr, &before[i]) == 0;
            onceLeft[i] = taken[i] && runsOnce (before[i]) ? 1 : 0;
            taken[i] = taken[i] && ::sigaction (ending[i], &handler, nullptr) == 0;
        }
    }

    void giveSignalsBack()
    {
        for (size_t i = 0; i < std::size (ending); ++i)
        {
            if (! std::exchange (taken[i], false))
                continue;

            // A handler that ran once has made way for the default, as it would have by itself.
            if (runsOnce (before[i]) && onceLeft[i] == 0)
            {
                struct sigaction byDefault {};
                byDefault.sa_handler = SIG_DFL;
                sigemptyset (&byDefault.sa_mask);
                ::sigaction (ending[i], &byDefault, nullptr);
            }
            else
            {
                ::sigaction (ending[i], &before[i], nullptr);
            }

            onceLeft[i] = 0;
        }
    }

    /** Holds the ending signals back on this thread for the life of the scope. */
    struct HeldBack
    {
        HeldBack()
        {
            sigset_t held;
            sigemptyset (&held);

            for (const auto signalNumber : ending)
                sigaddset (&held, signalNumber);

            ::pthread_sigmask (SIG_BLOCK, &held, &previous);
        }

        ~HeldBack()     { ::pthread_sigmask (SIG_SETMASK, &previous, nullptr); }

        sigset_t previous;
    };
}

GuardedTemporaryFile::GuardedTemporaryFile (const juce::File& folder)
{
    jassert (hasPathToRemove == 0);

    auto name = folder.getFullPathName().toStdString();

    if (name.empty() || name.back() != '/')
        name += '/';

    name += ".vandrel-XXXXXX";

    if (name.size() >= sizeof (pathToRemove))
    {
        failure = ENAMETOOLONG;
        return;
    }

    const HeldBack heldBack;
    file = Descriptor { ::mkostemp (name.data(), O_CLOEXEC) };

    if (! file.isValid())
    {
        failure = errno;
        return;
    }

    filePath = name;
    std::memcpy (pathToRemove, name.c_str(), name.size() + 1);
    hasPathToRemove = 1;
    takeSignals();
    guarded = true;
}

GuardedTemporaryFile::~GuardedTemporaryFile()
{
    close();

    if (guarded)
        ::unlink (filePath.c_str());

    release();
}

int GuardedTemporaryFile::close()
{
    return file.close();
}

int GuardedTemporaryFile::renameOver (const juce::File& target)
{
    if (! guarded)
        return ENOENT;

    // Held back, so that a signal meets either the temporary file or the renamed one, both whole.
    const HeldBack heldBack;

    if (::rename (filePath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        return errno;

    release();
    return 0;
}

void GuardedTemporaryFile::release()
{
    if (! std::exchange (guarded, false))
        return;

    // The signals first, so that no handler runs once the path has gone.
    giveSignalsBack();
    hasPathToRemove = 0;
}

} // namespace ovra::signals
