// Preloaded (LD_PRELOAD) into the application by the window tests, to hold it, or slow it, at moments
// that a test cannot otherwise catch, and to watch what it asks of the system. A debugger cannot stand
// in: it takes every signal first, and the other threads run on meanwhile.
//
// Armed by the environment variable VANDREL_HOOKS_FOLDER, a folder of the test's, through files that
// the test makes there; each hook tells the test what it saw by writing a file there, whole:
// - "temporary-file.armed": the next mkostemp of a ".vandrel-" file writes that file's path to
//   "temporary-file.held", then waits until the test makes "temporary-file.go" (20 s at most);
// - "flush.armed": the same for the next fsync of a ".vandrel-" file ("flush.held", "flush.go"), before
//   it flushes: the file is made and its name known;
// - "folder.armed": the same for the next mkdirat that makes a folder named SORVENT ("folder.held",
//   "folder.go"), just after it is made;
// - "removal.slow": an unlink of a ".vandrel-" file (a signal handler's, as a rule) first writes the
//   id of the thread that calls it to "removing", then waits 300 ms;
// - "removal.armed": the next unlink of a ".vandrel-" file removes it, then writes its path to
//   "removal.held" and waits until the test makes "removal.go", as a removal that is slow to return;
// - "umask.watch": every umask() that the application calls while it runs more than one thread is
//   noted, a line each, in "umask.calls".
// Only the application is watched: the programs that it starts inherit the library too.
//
// What runs in a signal handler (the slowed unlink) calls only what is safe there, on static buffers.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    char hooksFolder[PATH_MAX];
    bool watching = false;

    __attribute__ ((constructor)) void findHooksFolder()
    {
        const auto* folder = std::getenv ("VANDREL_HOOKS_FOLDER");
        watching = folder != nullptr && std::strlen (folder) < sizeof (hooksFolder) - 64
                && std::strcmp (program_invocation_short_name, "ovra-vandrel") == 0;

        if (watching)
            std::strcpy (hooksFolder, folder);
    }

    /** The path of one of the test's files, in a buffer of the caller's. */
    const char* inFolder (char (&path)[PATH_MAX], const char* name)
    {
        std::strcpy (path, hooksFolder);
        std::strcat (path, "/");
        std::strcat (path, name);
        return path;
    }

    bool exists (const char* name)
    {
        char path[PATH_MAX];
        return ::access (inFolder (path, name), F_OK) == 0;
    }

    /** Writes the text to the test's file whole, under another name first, so that the test never
        reads it in part; or, appending, adds it to the file.
    */
    void tell (const char* name, const char* text, bool appending = false)
    {
        char path[PATH_MAX], partial[PATH_MAX];
        inFolder (path, name);
        std::strcpy (partial, path);
        std::strcat (partial, appending ? "" : ".partial");

        const auto fd = ::open (partial, O_WRONLY | O_CREAT | O_CLOEXEC | (appending ? O_APPEND : O_TRUNC), 0644);

        if (fd < 0)
            return;

        [[maybe_unused]] const auto written = ::write (fd, text, std::strlen (text));
        ::close (fd);

        if (! appending)
            ::rename (partial, path);
    }

    void pause (long milliseconds)
    {
        timespec left { milliseconds / 1000, (milliseconds % 1000) * 1000 * 1000 };

        // A signal handler may interrupt it: the pause goes on for the time that is left.
        while (::nanosleep (&left, &left) != 0 && errno == EINTR) {}
    }

    /** Tells the test that the application is at this point, then waits for the test to let it go:
        once, when the test has armed it. The names are the point's files: "<point>.armed", ".held"
        and ".go" (no formatting, which is not safe in a signal handler).
    */
    void holdAt (const char* armed, const char* held, const char* go, const char* what)
    {
        if (! exists (armed) || exists (held))
            return;

        tell (held, what);

        // Signal handlers may interrupt the pauses: each one is only a pause between two looks.
        for (int i = 0; i < 400 && ! exists (go); ++i)
            pause (50);
    }

    /** The number in decimal, in a buffer of the caller's: snprintf is not safe in a signal handler. */
    const char* decimal (char (&text)[32], long number)
    {
        char* end = text + sizeof (text) - 1;
        *end = '\0';

        do
        {
            *--end = (char) ('0' + number % 10);
            number /= 10;
        }
        while (number > 0);

        return end;
    }

    /** The count on the "Threads:" line of /proc/self/status; 0 when it cannot be read. */
    int threadsNow()
    {
        char text[4096] {};
        const auto fd = ::open ("/proc/self/status", O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return 0;

        [[maybe_unused]] const auto length = ::read (fd, text, sizeof (text) - 1);
        ::close (fd);
        const auto* line = std::strstr (text, "\nThreads:");
        return line != nullptr ? std::atoi (line + 9) : 0;
    }

    template <typename Function>
    Function real (const char* name)
    {
        return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
    }
}

extern "C" int mkostemp (char* name, int flags)
{
    static const auto next = real<int (*) (char*, int)> ("mkostemp");

    const auto fd = next (name, flags);
    const auto savedErrno = errno;

    if (watching && fd >= 0 && std::strstr (name, "/.vandrel-") != nullptr)
        holdAt ("temporary-file.armed", "temporary-file.held", "temporary-file.go", name);

    errno = savedErrno;
    return fd;
}

extern "C" int fsync (int fd)
{
    static const auto next = real<int (*) (int)> ("fsync");

    if (watching)
    {
        char link[64], path[PATH_MAX] {};
        std::snprintf (link, sizeof (link), "/proc/self/fd/%d", fd);

        if (::readlink (link, path, sizeof (path) - 1) > 0 && std::strstr (path, "/.vandrel-") != nullptr)
            holdAt ("flush.armed", "flush.held", "flush.go", path);
    }

    return next (fd);
}

extern "C" int mkdirat (int folder, const char* name, mode_t mode)
{
    static const auto next = real<int (*) (int, const char*, mode_t)> ("mkdirat");

    const auto result = next (folder, name, mode);
    const auto savedErrno = errno;

    if (watching && result == 0 && std::strcmp (name, "SORVENT") == 0)
        holdAt ("folder.armed", "folder.held", "folder.go", name);

    errno = savedErrno;
    return result;
}

extern "C" int unlink (const char* path)
{
    static const auto next = real<int (*) (const char*)> ("unlink");

    const auto temporary = watching && std::strstr (path, "/.vandrel-") != nullptr;

    if (temporary && exists ("removal.slow"))
    {
        char tid[32];
        tell ("removing", decimal (tid, (long) ::syscall (SYS_gettid)));
        pause (300);
    }

    const auto result = next (path);
    const auto savedErrno = errno;

    if (temporary)
        holdAt ("removal.armed", "removal.held", "removal.go", path);

    errno = savedErrno;
    return result;
}

extern "C" mode_t umask (mode_t mask)
{
    static const auto next = real<mode_t (*) (mode_t)> ("umask");

    const auto previous = next (mask);

    if (watching && exists ("umask.watch"))
    {
        if (const auto threads = threadsNow(); threads > 1)
        {
            char line[96];
            std::snprintf (line, sizeof (line), "umask (0%o) with %d threads running\n", (unsigned) mask, threads);
            tell ("umask.calls", line, true);
        }
    }

    return previous;
}
