// Preloaded (LD_PRELOAD) into the application by a window test, to hold the thread that saves just
// after it has made its temporary file: the moment at which a signal that another thread takes must
// still find the file removed. A debugger cannot stand in: it takes every signal first, and the saving
// thread runs on meanwhile.
//
// Armed by the environment variable VANDREL_HOLD_FOLDER, a folder of the test's: once the test has
// made "armed" in it, the next mkostemp of a ".vandrel-" file writes that file's path to "made", then
// waits until the test makes "go" (20 s at most) before it returns.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
    bool exists (const std::string& path)
    {
        return ::access (path.c_str(), F_OK) == 0;
    }

    /** Writes the text to `path` whole, under another name first, so that the test never reads it in part. */
    void tell (const std::string& path, const char* text)
    {
        const auto partial = path + ".partial";
        const auto fd = ::open (partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return;

        [[maybe_unused]] const auto written = ::write (fd, text, std::strlen (text));
        ::close (fd);
        ::rename (partial.c_str(), path.c_str());
    }

    void waitFor (const std::string& path)
    {
        // Signal handlers may interrupt the pauses: each one is only a pause between two looks.
        for (int i = 0; i < 400 && ! exists (path); ++i)
        {
            timespec pause { 0, 50 * 1000 * 1000 };
            ::nanosleep (&pause, nullptr);
        }
    }
}

extern "C" int mkostemp (char* name, int flags)
{
    using Real = int (*) (char*, int);
    static const auto real = reinterpret_cast<Real> (::dlsym (RTLD_NEXT, "mkostemp"));

    const auto fd = real (name, flags);
    const auto savedErrno = errno;
    const auto* folder = std::getenv ("VANDREL_HOLD_FOLDER");

    if (fd >= 0 && folder != nullptr && std::strstr (name, "/.vandrel-") != nullptr
        && exists (std::string (folder) + "/armed") && ! exists (std::string (folder) + "/made"))
    {
        tell (std::string (folder) + "/made", name);
        waitFor (std::string (folder) + "/go");
    }

    errno = savedErrno;
    return fd;
}
