#include "app/posix/GuardedTemporaryFile.h"

#include "app/posix/EndingSignals.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace ovra::signals
{

namespace
{
    // Where the file stands, for a handler on any thread. While it is being made the handlers are in
    // place already, but its name is not known yet: a signal that would end the process is left to the
    // thread that makes it, which ends the process once the file can be removed. Once it is made, the
    // first handler to take it over removes it; every other one waits until it is gone.
    enum Phase : int
    {
        none,           // no file, or no longer: a signal meets the handling it had before, or ends the process
        making,         // the handlers in place, the file being made
        guarding,       // the file made, its name in pathToRemove
        removing        // a handler, or the thread that made it, is removing it and will then end the process
    };

    std::atomic<int> phase { none };
    std::atomic<int> deferredSignal { 0 };
    static_assert (std::atomic<int>::is_always_lock_free, "used in a signal handler");

    // What the handler removes: a signal handler can reach nothing but static storage.
    char pathToRemove[PATH_MAX];

    struct sigaction before[std::size (ending)];
    bool taken[std::size (ending)] {};

    // Set while a handler that was there before, and asked to run only once (SA_RESETHAND), has not
    // had its signal yet.
    std::atomic<int> onceLeft[std::size (ending)] {};

    bool runsOnce (const struct sigaction& handling)
    {
        return (handling.sa_flags & SA_RESETHAND) != 0 && (handling.sa_flags & SA_SIGINFO) == 0
            && handling.sa_handler != SIG_DFL && handling.sa_handler != SIG_IGN;
    }

    void pauseAMillisecond()
    {
        timespec pause { 0, 1000 * 1000 };
        ::nanosleep (&pause, nullptr);
    }

    /** For a thread that finds that a handler has taken the file over: that handler ends the process. */
    [[noreturn]] void waitForTheEnd()
    {
        for (;;)
            pauseAMillisecond();
    }

    /** Takes the file over, removes it and ends the process by this signal's default action, as it
        would have ended without the file. Called from a handler, or by the thread that made the file
        with the ending signals held back: never while another call of it runs on the same thread, so
        that the wait below is always for another thread, which is sure to go on.
    */
    void removeAndEndBy (int signalNumber)
    {
        auto expected = (int) guarding;

        if (phase.compare_exchange_strong (expected, removing))
        {
            ::unlink (pathToRemove);
            phase = none;
        }
        else
        {
            // Another thread is removing it: the process must not end before the file is gone.
            while (phase.load() == removing)
                pauseAMillisecond();
        }

        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset (&byDefault.sa_mask);
        ::sigaction (signalNumber, &byDefault, nullptr);

        // Let through on this thread, where the other ending signals stay held: raised, it ends the
        // process at once.
        sigset_t one;
        sigemptyset (&one);
        sigaddset (&one, signalNumber);
        ::pthread_sigmask (SIG_UNBLOCK, &one, nullptr);
        ::raise (signalNumber);
    }

    void removeAndEnd (int signalNumber)
    {
        // A handler that runs once, such as the window's request to quit, takes the first signal as it
        // would have without the file: it ends nothing, and the file is renamed or removed as usual.
        // After it, the signal's default would have ended the process: the file goes first.
        for (size_t i = 0; i < std::size (ending); ++i)
        {
            if (ending[i] == signalNumber && onceLeft[i].exchange (0) != 0)
            {
                before[i].sa_handler (signalNumber);
                return;
            }
        }

        // Noted first, then the phase looked at: either this handler finds the name known, or the
        // thread that makes the file finds the signal noted when it has the name (or both). The first
        // signal noted is the one that ends the process, as it would have without the file.
        auto noneNoted = 0;
        deferredSignal.compare_exchange_strong (noneNoted, signalNumber);

        if (phase.load() == making)
            return;

        removeAndEndBy (signalNumber);
    }

    void takeSignals()
    {
        // While one handler runs, the other ending signals wait on its thread: nested in it, one would
        // find the file being removed by the very thread it interrupts.
        struct sigaction handler {};
        handler.sa_handler = removeAndEnd;
        sigemptyset (&handler.sa_mask);

        for (const auto signalNumber : ending)
            sigaddset (&handler.sa_mask, signalNumber);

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

    /** Ends the process by a signal that came while the file was being made, if one did, once the file
        is removed (or was never made). The ending signals are held back meanwhile, so that no handler
        on this thread waits for the removal that this thread has begun.
    */
    void endIfDeferred()
    {
        const HeldBack heldBack;

        if (const auto signalNumber = deferredSignal.exchange (0); signalNumber != 0)
            removeAndEndBy (signalNumber);
    }
}

GuardedTemporaryFile::GuardedTemporaryFile (const juce::File& folder)
{
    jassert (phase == none);

    auto name = folder.getFullPathName().toStdString();

    if (name.empty() || name.back() != '/')
        name += '/';

    name += ".vandrel-XXXXXX";

    if (name.size() >= sizeof (pathToRemove))
    {
        failure = ENAMETOOLONG;
        return;
    }

    // The handlers come first, for every thread: the process may take a signal on any of them (the
    // framework's timer thread, say), and from the moment the file exists, an ending must remove it.
    deferredSignal = 0;
    phase = making;
    takeSignals();

    file = Descriptor { ::mkostemp (name.data(), O_CLOEXEC) };

    if (! file.isValid())
    {
        failure = errno;
        giveSignalsBack();
        phase = none;
        endIfDeferred();
        return;
    }

    filePath = name;
    std::memcpy (pathToRemove, name.c_str(), name.size() + 1);
    phase = guarding;
    guarded = true;

    // A signal that came while the file was being made has waited for its name.
    endIfDeferred();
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

    // A handler that has taken the file over ends the process once the file is gone. Nothing of this
    // thread goes on meanwhile: the end of that handler would undo the guard of the next file made.
    if (auto expected = (int) guarding; ! phase.compare_exchange_strong (expected, none))
        waitForTheEnd();
}

} // namespace ovra::signals
