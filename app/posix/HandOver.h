#pragma once

#include "app/posix/PrivateFolder.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sys/types.h>

/** How a later plain launch hands its command line to the instance whose window is open.

    A plain launch that finds the user's instance running (InstanceLock below) tells it through this
    channel, which the framework has no working means for on this system: a Unix domain stream
    socket that only the same user can reach.

    Where: the socket `handover` in the user's private folder (see PrivateFolder: `ovra-vandrel` in
    $XDG_RUNTIME_DIR or else /run/user/<euid> when that is the user's own, closed to others, else
    `/tmp/ovra-vandrel-<euid>`).
    The folder is used only when it is a real folder owned by the user with no permissions for group
    or others; anything else there is left as it is and the channel stays shut. The socket is bound
    and reached through the folder's descriptor, never through the folder's path.

    What: one message per connection, "OVRA VANDREL/", the command line in UTF-8 and a line feed,
    4096 bytes at most in all, after which the sender shuts its writing side. The message counts once
    the sender has shut it; the final line feed shows that it arrived whole, so the command line itself
    may hold line feeds. Anything else (another beginning, a NUL byte, text that is not UTF-8, more than
    the bound, or a sender that has not finished within a second) is dropped unread.

    The answer: once the instance has acted on the message (its window has come to the front), it
    writes "OVRA VANDREL/done\n" and closes the connection. Only that answer makes the launch count as
    handed over. An instance that is stopped, hung or on its way out never writes it: it closes the
    connection without a word, or leaves it to the sender's deadline.

    `roots` below stand for /run/user and /tmp, where the private folder goes when XDG_RUNTIME_DIR
    gives no fit runtime folder: the application passes the real ones, tests folders of their own.
*/
namespace ovra::handover
{

class PendingAnswers;

/** The handle on one hand-over that waits for its answer: the Listener gives one with each valid
    message. Copies share the one connection, so the handle can travel in a copyable function to the
    message thread.

    confirm() writes the answer and closes the connection; the launch then ends as handed over. When
    the last copy goes unconfirmed, or the Listener goes first, the connection is closed at once
    without an answer, and the launch tries again (see send()). Usable from any thread.
*/
class Reply
{
public:
    /** A handle on nothing: confirming it does nothing. */
    Reply() = default;

    /** Answers the launch and closes the connection. Does nothing when it was answered before or the
        Listener has gone.
    */
    void confirm();

    /** True while the connection waits for its answer: not yet confirmed, and its Listener still there. */
    bool isPending() const;

private:
    friend class Listener;
    struct Waiting;

    explicit Reply (std::shared_ptr<Waiting>);

    std::shared_ptr<Waiting> waiting;
};

/** Listens for command lines handed over by later launches and passes each on with its Reply.

    Only the process that holds the user's InstanceLock makes one, from its normal start, in the
    folder that the lock was taken in. It owns one background thread, which accepts and reads the
    connections so that the message thread never waits on a socket, and the socket file, which it
    replaces if an instance that was killed left one behind. When another listener still answers at
    the socket, that one is left alone and this one does not listen.

    The thread sleeps until a connection comes, a connection's deadline passes or the Listener goes:
    an idle window costs it no wake-up.

    `onHandOver` is called on the Listener's own thread, once for each valid message whose sender still
    waits, and never after the destructor has returned. It must return promptly: it typically posts
    the command line and the Reply to the message thread, which acts and then confirms. The Listener
    itself needs no message loop.
*/
class Listener
{
public:
    using OnHandOver = std::function<void (const juce::String& commandLine, Reply reply)>;

    /** Listens in the private folder given, opened before (the InstanceLock's): the socket then goes
        into that very folder, whatever has happened at its path since. A null or unopened folder
        leaves the Listener not listening.
    */
    Listener (std::shared_ptr<const PrivateFolder> folder, OnHandOver onHandOver);

    /** Listens in the user's private folder, which it opens, making it when it is missing. */
    explicit Listener (OnHandOver onHandOver, const Roots& roots = {});

    /** Closes every connection still waiting for its answer, stops the thread, which it wakes at once,
        and removes the socket file if it is still the one this Listener made. From then on no launch
        is answered: each one still waiting learns it at once.
    */
    ~Listener();

    /** False when the channel could not be opened safely: an unfit folder, another live listener, or
        a failing system call (/proc not mounted, for one: the socket is bound through it).
    */
    bool isListening() const;

private:
    class Worker;

    std::shared_ptr<const PrivateFolder> folder;
    std::shared_ptr<PendingAnswers> pending;
    std::unique_ptr<Worker> worker;
    bool madeSocketFile = false;
    dev_t socketDevice = 0;
    ino_t socketInode = 0;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};

/** The single-instance lock of one user: a write lock on the file "instance" in the user's private
    folder (see PrivateFolder), which no other user can reach, so that another user's instance neither
    stops this user's launch nor lets a second window of this user open. An open-file-description lock:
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
        unavailable     // the folder is unfit or the lock file cannot be made or locked: no lock can be had
    };

    /** Takes the lock when it is free, making the folder when it is missing; never waits. */
    explicit InstanceLock (const Roots& roots = {});

    /** Lets the lock go. */
    ~InstanceLock();

    State state() const     { return current; }

    /** Why no lock can be had, for a message that goes on "single instance is off: ": the folder that is
        unfit, or the lock file that cannot be made or locked and the system's reason. Empty unless the
        state is unavailable.
    */
    juce::String whyUnavailable() const;

    /** The private folder, open, when the lock is held: the Listener of this instance listens in it.
        Null otherwise.
    */
    std::shared_ptr<const PrivateFolder> folder() const     { return current == State::held ? privateFolder : nullptr; }

private:
    std::shared_ptr<const PrivateFolder> privateFolder;
    int fd = -1;
    State current = State::unavailable;
    int lockFileError = 0;     // errno of the lock file's failure; 0 when the folder itself is unfit

    JUCE_DECLARE_NON_COPYABLE (InstanceLock)
};

/** True when the command line fits in one message, with its beginning and its line feed. */
bool fitsInAMessage (const juce::String& commandLine);

/** Hands a command line to the running instance and waits for its answer until the deadline;
    usable from any thread.

    True only when the instance answered, which it does once it has acted on the command line. False
    when nobody listens, the folder is missing or unfit, the message would exceed the bound, or no
    answer came: the instance closed the connection without one (it is on its way out) or the deadline
    passed (it is stopped or hung). Makes nothing.
*/
bool send (const juce::String& commandLine, std::chrono::steady_clock::time_point deadline, const Roots& roots = {});

/** The same with a deadline a second from now. */
bool send (const juce::String& commandLine, const Roots& roots = {});

/** The socket's place for this user and the current environment, whether or not anyone listens: to
    name it, never to reach it.
*/
juce::File socketFile (const Roots& roots = {});

} // namespace ovra::handover
