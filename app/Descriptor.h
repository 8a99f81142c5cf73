/*
 * Wraps one POSIX file descriptor in a move-only owner that closes it on destruction; -1 marks no
 * descriptor.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>
#include <utility>

namespace ovra::handover
{

/** Owns one file descriptor and closes it when it goes. */
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor (int descriptor) : fd (descriptor) {}
    Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
    // Swapping hands this object's old descriptor to the source, which closes it when it goes.
    Descriptor& operator= (Descriptor&& other) noexcept   { std::swap (fd, other.fd); return *this; }
    ~Descriptor()                                          { if (fd >= 0) ::close (fd); }

    int get() const         { return fd; }
    bool isValid() const    { return fd >= 0; }

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

} // namespace ovra::handover
