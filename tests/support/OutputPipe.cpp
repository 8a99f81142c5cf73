/*
 * Lets tests point a process's output at a FIFO that this object reads, and fill it so that writes
 * block. The read end is opened non-blocking in the constructor and held until closeReader or
 * destruction. fill writes through a short-lived writer until the pipe refuses more, and drain or
 * readOnce empty it. waitUntilWritingOutput reads /proc to tell when a process's main thread is
 * waiting in a write to standard output.
 */
#include "tests/support/OutputPipe.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace ovra::test
{

namespace
{
    template <typename Test>
    bool waitFor (Test&& test, int milliseconds)
    {
        // Deadline on the framework's 32-bit millisecond counter, checked between 2 ms sleeps.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (! test())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            juce::Thread::sleep (2);
        }

        return true;
    }
}

OutputPipe::OutputPipe()
    : fifo (folder / "output")
{
    // The reader must be open before any writer: a non-blocking open for writing fails while no
    // reader exists. If mkfifo fails, no reader is opened and the reading methods do nothing.
    if (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) == 0)
        reader = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

OutputPipe::~OutputPipe()
{
    closeReader();
}

bool OutputPipe::fill()
{
    const auto writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (writer < 0)
        return false;

    const std::vector<char> block (4096, '#');

    // Whole blocks until the pipe cannot take another.
    while (::write (writer, block.data(), block.size()) > 0) {}

    // Single bytes into what room is left, so that not even a line fits.
    while (::write (writer, block.data(), 1) > 0) {}

    // EAGAIN means the pipe is full; any other error reads as a failure.
    const auto full = errno == EAGAIN;
    ::close (writer);
    return full;
}

void OutputPipe::drain()
{
    std::vector<char> buffer (65536);

    while (reader >= 0 && ::read (reader, buffer.data(), buffer.size()) > 0) {}
}

juce::String OutputPipe::readOnce (int milliseconds)
{
    pollfd entry { reader, POLLIN, 0 };

    // A negative reader, a timeout or a poll error all give an empty string.
    if (reader < 0 || ::poll (&entry, 1, milliseconds) <= 0)
        return {};

    std::vector<char> buffer (65536);
    const auto got = ::read (reader, buffer.data(), buffer.size());
    // A read of zero bytes means no writer is left.
    return got > 0 ? juce::String::fromUTF8 (buffer.data(), (int) got) : juce::String();
}

void OutputPipe::closeReader()
{
    if (reader >= 0)
        ::close (reader);

    // Reset, so a later call from the destructor does not close the descriptor again.
    reader = -1;
}

bool waitUntilWritingOutput (pid_t pid, int milliseconds)
{
    // The system call that the main thread waits in, and its first argument: write, on descriptor 1.
    const auto file = juce::File ("/proc/" + juce::String (pid) + "/syscall");
    // The trailing space keeps descriptor 0x1 from matching the start of a longer number such as
    // 0x10.
    const auto writing = juce::String (SYS_write) + " 0x1 ";

    // Rereads the file every 2 ms and returns false once the time is up.
    return waitFor ([&] { return file.loadFileAsString().startsWith (writing); }, milliseconds);
}

} // namespace ovra::test
