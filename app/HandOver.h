#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <sys/types.h>

/** How a later plain launch hands its command line to the instance whose window is open.

    A plain launch that finds the user's instance running (InstanceLock below) tells it through this
    channel, which the framework has no working means for on this system: a Unix domain stream
    socket that only the same user can reach.

    Where: the socket `handover` in `$XDG_RUNTIME_DIR/ovra-vandrel/` when XDG_RUNTIME_DIR is an absolute
    path, else in `/tmp/ovra-vandrel-<uid>/`. That folder is used only when it is a real folder (not a
    link) owned by the user with no permissions for group or others; anything else there is left as it
    is and the channel stays shut.

    What: one message per connection, "OVRA VANDREL/", the command line in UTF-8 and a line feed,
    4096 bytes at most in all, after which the sender closes its end. The message counts once the
    sender has closed; the final line feed shows that it arrived whole, so the command line itself may
    hold line feeds. Anything else (another beginning, a NUL byte, text that is not UTF-8, more than
    the bound, or a sender that has not finished within a second) is dropped unread.
*/
namespace ovra::handover
{

/** Listens for command lines handed over by later launches and delivers each on the message thread.

    Only the process that holds the user's InstanceLock makes one, from its normal start.
    It owns one background thread, which accepts and reads the connections so that the message thread
    never waits on a socket, and the socket file, which it replaces if an instance that was killed left
    one behind. When another listener still answers at the socket, that one is left alone and this one
    does not listen.

    Create and destroy it on the message thread. `onCommandLine` is called there, once for each valid
    message, and never after the Listener has been destroyed.
*/
class Listener
{
public:
    explicit Listener (std::function<void (const juce::String& commandLine)> onCommandLine);

    /** Stops the thread (within about a tenth of a second) and removes the socket file. */
    ~Listener();

    /** False when the channel could not be opened safely: an unfit folder, a path too long for a
        socket address, another live listener, or a failing system call.
    */
    bool isListening() const;

private:
    struct Delivery;
    class Worker;

    std::shared_ptr<Delivery> delivery;
    std::unique_ptr<Worker> worker;
    juce::String socketPath;
    dev_t socketDevice = 0;
    ino_t socketInode = 0;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};

/** The single-instance lock of one user: a write lock on the file "instance" in the channel's folder
    (see socketFile()), which no other user can reach, so that another user's instance neither stops
    this user's launch nor lets a second window of this user open. An open-file-description lock:
    it belongs to this object, not to the process, and goes with the process however it ends, so a
    killed instance leaves nothing that holds up the next one. The file itself stays.
*/
class InstanceLock
{
public:
    enum class State
    {
        held,           // this object holds it: this launch is the user's instance
        heldElsewhere,  // another instance of this user holds it
        unavailable     // the folder is unfit or a system call failed: no lock can be had
    };

    /** Takes the lock when it is free, making the folder when it is missing; never waits. */
    InstanceLock();

    /** Lets the lock go. */
    ~InstanceLock();

    State state() const     { return current; }

private:
    int fd = -1;
    State current = State::unavailable;

    JUCE_DECLARE_NON_COPYABLE (InstanceLock)
};

/** Hands a command line to the running instance, within about a second in all; usable from any thread.

    True when the whole message was written to a listener's connection; false when nobody listens,
    the folder is unfit, the message would exceed the bound, or the listener did not take it in time.
*/
bool send (const juce::String& commandLine);

/** The socket's place for this user and the current environment, whether or not anyone listens. */
juce::File socketFile();

/** True when lstat's facts describe a folder fit for the socket: a real folder, not a link, owned by
    `user`, with no permission bits for group or others.
*/
bool isPrivateFolder (mode_t mode, uid_t owner, uid_t user);

} // namespace ovra::handover
