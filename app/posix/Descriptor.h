#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace ovra
{

/** Owns one file descriptor and closes it when it goes. */
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor (int descriptor) : fd (descriptor) {}
    Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
    Descriptor& operator= (Descriptor&& other) noexcept   { std::swap (fd, other.fd); return *this; }
    ~Descriptor()                                          { if (fd >= 0) ::close (fd); }

    int get() const         { return fd; }
    bool isValid() const    { return fd >= 0; }

    /** Closes it now, whatever close() says (retrying after EINTR could close another thread's new
        descriptor): 0, or close()'s errno, which can report a write that failed late.
    */
    int close()
    {
        if (fd < 0)
            return 0;

        return ::close (std::exchange (fd, -1)) == 0 ? 0 : errno;
    }

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

/** Writes every byte, going on after a short write or an interruption: 0, or the errno of the write
    that failed. A write that takes nothing at all ends it with 0: the caller's size check reports it.
*/
inline int writeAll (int fd, const void* data, size_t size)
{
    auto* next = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, next, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return errno;

        if (written == 0)
            return 0;

        next += written;
        size -= (size_t) written;
    }

    return 0;
}

} // namespace ovra
