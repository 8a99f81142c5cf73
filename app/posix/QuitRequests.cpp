#include "app/posix/QuitRequests.h"

#include "app/posix/EndingSignals.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ovra::signals
{

namespace
{
    // What the handler writes to; it can read nothing else. -1 while there is no QuitRequests.
    std::atomic<int> quitFd { -1 };
    static_assert (std::atomic<int>::is_always_lock_free, "read in a signal handler");

    void requestQuit (int)
    {
        const auto savedErrno = errno;

        // A full counter (it never is) or a closed descriptor loses nothing: one request is enough.
        if (const auto fd = quitFd.load(); fd >= 0)
        {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
        }

        errno = savedErrno;
    }

    bool sameHandling (const struct sigaction& a, const struct sigaction& b)
    {
        return a.sa_handler == b.sa_handler;
    }
}

QuitRequests::QuitRequests()
{
    jassert (quitFd.load() < 0);

    // Without the eventfd the signals keep the handling they have.
    eventFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    if (eventFd < 0)
        return;

    quitFd = eventFd;

    for (const auto signalNumber : ending)
        takeSignal (signalNumber);
}

QuitRequests::~QuitRequests()
{
    // A handler that has run has made way for the signal's default, which stays: a second signal
    // during the rest of the shutdown still ends the process.
    for (const auto& t : taken)
    {
        struct sigaction now {};

        if (::sigaction (t.signalNumber, nullptr, &now) == 0 && sameHandling (now, t.set))
            ::sigaction (t.signalNumber, &t.before, nullptr);
    }

    if (eventFd >= 0)
    {
        quitFd = -1;
        ::close (eventFd);
    }
}

bool QuitRequests::hasRequestWaiting() const
{
    pollfd entry { eventFd, POLLIN, 0 };
    return eventFd >= 0 && ::poll (&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

void QuitRequests::takeSignal (int signalNumber)
{
    Taken t { signalNumber, {}, {} };
    sigemptyset (&t.set.sa_mask);

    if (ignoredAtStart (signalNumber))
    {
        t.set.sa_handler = SIG_IGN;
    }
    else
    {
        t.set.sa_handler = requestQuit;

        // SA_RESETHAND: the default comes back as the handler starts, for a second signal.
        // SA_RESTART: the other threads' system calls go on undisturbed.
        t.set.sa_flags = SA_RESETHAND | SA_RESTART;
    }

    if (::sigaction (signalNumber, &t.set, &t.before) == 0)
        taken.push_back (t);
}

void QuitRequests::take()
{
    std::uint64_t count = 0;

    while (::read (eventFd, &count, sizeof (count)) < 0 && errno == EINTR)
    {
    }
}

} // namespace ovra::signals
