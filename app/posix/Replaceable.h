#pragma once

#include <juce_core/juce_core.h>

/** Whether a path is something that a written file may take the place of.

    Part of the POSIX layer: it speaks in paths and depends on juce_core alone.
*/
namespace ovra::files
{

/** Why a file may not be renamed over `target`, in words fit to show after its path; empty when it
    may. Nothing there, a regular file or a link that leads to one (the link is what gets replaced) may
    be written over; a folder, a device, a FIFO, a socket, or a link that leads to one of them, may not:
    renaming over such a path would put a file where the system, or another program, keeps something
    else (as root, "/dev/null" would become a regular file). Nor may a link that leads, through the
    links the system keeps in /proc, to what a process has open, whatever that is: "/dev/stdout",
    "/dev/stderr", "/dev/fd/N", or a link of the user's to one of them. With standard output sent to a
    file, "/dev/stdout" leads to a regular file, but the link is the system's.
*/
juce::String whyNotReplaceable (const juce::File& target);

} // namespace ovra::files
