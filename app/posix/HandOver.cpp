#include "app/posix/HandOver.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ovra::handover
{

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr char prefix[] = "OVRA VANDREL/";
    constexpr size_t prefixBytes = sizeof (prefix) - 1;
    constexpr size_t maxMessageBytes = 4096;

    // What the instance writes back once it has acted on a message.
    constexpr char answer[] = "OVRA VANDREL/done\n";
    constexpr size_t answerBytes = sizeof (answer) - 1;

    // How long a connection has to deliver its whole message, and how long send() waits by default.
    constexpr auto messageDeadline = std::chrono::milliseconds (1000);
    constexpr auto sendPatience = std::chrono::milliseconds (1000);

    // How long the thread pauses after a failing poll() or accept(), which would otherwise spin.
    constexpr int failurePauseMs = 100;

    constexpr char socketName[] = "handover";
    constexpr char lockName[] = "instance";

    // Connections read side by side, so that a silent one does not hold up the others; more wait in
    // the socket's backlog until a place is free.
    constexpr size_t maxConnections = 8;

    /** Fills in the socket's address; false when the path does not fit (with its terminating NUL). */
    bool makeAddress (const juce::String& path, sockaddr_un& address)
    {
        address = {};
        address.sun_family = AF_UNIX;

        const auto bytes = path.getNumBytesAsUTF8();

        if (bytes == 0 || bytes >= sizeof (address.sun_path))
            return false;

        std::memcpy (address.sun_path, path.toRawUTF8(), bytes);
        return true;
    }

    Descriptor makeSocket()
    {
        return Descriptor { ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) };
    }

    /** One connection attempt that never blocks: 0 when connected, else the error. A Unix stream
        socket connects at once or fails at once; EAGAIN means the listener's backlog is full.
    */
    int tryConnect (const Descriptor& socket, const sockaddr_un& address)
    {
        for (;;)
        {
            if (::connect (socket.get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
                return 0;

            if (errno != EINTR)
                return errno;
        }
    }

    /** Rounded up, so that a wait for the deadline never ends just before it and has to be made again. */
    int millisecondsUntil (Clock::time_point deadline)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now()).count();
        return (int) juce::jlimit<decltype (left)> (0, 1000000, left);
    }

    /** Waits until the socket is ready for these events; false when the deadline passes first. */
    bool waitFor (const Descriptor& socket, short events, Clock::time_point deadline)
    {
        for (;;)
        {
            pollfd entry { socket.get(), events, 0 };
            const auto ready = ::poll (&entry, 1, millisecondsUntil (deadline));

            if (ready > 0)
                return true;

            if (ready == 0 || errno != EINTR)
                return false;
        }
    }

    bool hasSameUser (const Descriptor& connection)
    {
        ucred peer {};
        socklen_t size = sizeof (peer);

        return ::getsockopt (connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
            && peer.uid == ::geteuid();
    }

    /** False as soon as the bytes received so far cannot begin a valid message, so that such a
        connection is dropped without waiting for the rest.
    */
    bool couldBecomeMessage (const std::string& bytes)
    {
        return bytes.size() <= maxMessageBytes
            && bytes.find ('\0') == std::string::npos
            && bytes.compare (0, std::min (bytes.size(), prefixBytes), prefix, std::min (bytes.size(), prefixBytes)) == 0;
    }

    /** The command line in a whole message, or nothing when the message is not of the expected form. */
    std::optional<juce::String> commandLineIn (const std::string& bytes)
    {
        if (bytes.size() <= prefixBytes || ! couldBecomeMessage (bytes) || bytes.back() != '\n')
            return {};

        const auto* text = bytes.data() + prefixBytes;
        const auto textBytes = (int) (bytes.size() - prefixBytes - 1);

        if (! juce::CharPointer_UTF8::isValidString (text, textBytes))
            return {};

        return juce::String::fromUTF8 (text, textBytes);
    }
}

//==============================================================================
/** The connections whose message has been read whole and that wait for their answer, by number.
    Shared by the Listener, its thread (which adds to it) and every Reply (which takes its own out);
    closing it, as the Listener does first thing when it goes, closes every one still waiting.
*/
class PendingAnswers
{
public:
    /** Keeps the connection until it is answered or dropped; nothing when the table is closed, and
        the connection then goes at once.
    */
    std::optional<std::uint64_t> add (Descriptor connection)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (closed)
            return {};

        const auto number = next++;
        waiting.emplace (number, std::move (connection));
        return number;
    }

    /** Takes the connection out, to answer it or to let it go; an invalid one when it is gone already. */
    Descriptor take (std::uint64_t number)
    {
        const std::lock_guard<std::mutex> guard (lock);
        Descriptor connection;

        if (const auto found = waiting.find (number); found != waiting.end())
        {
            connection = std::move (found->second);
            waiting.erase (found);
        }

        return connection;
    }

    bool contains (std::uint64_t number)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return waiting.count (number) != 0;
    }

    /** Closes every waiting connection without an answer, and any that comes later at once. */
    void close()
    {
        std::map<std::uint64_t, Descriptor> closing;

        {
            const std::lock_guard<std::mutex> guard (lock);
            closed = true;
            closing.swap (waiting);
        }
    }

private:
    std::mutex lock;
    std::map<std::uint64_t, Descriptor> waiting;
    std::uint64_t next = 0;
    bool closed = false;
};

//==============================================================================
/** What the copies of one Reply share: the number of its connection in the table. The last copy to
    go takes the connection out unanswered, if it is still there.
*/
struct Reply::Waiting
{
    Waiting (std::shared_ptr<PendingAnswers> tableToUse, std::uint64_t numberInTable)
        : table (std::move (tableToUse)), number (numberInTable) {}

    ~Waiting()      { table->take (number); }

    const std::shared_ptr<PendingAnswers> table;
    const std::uint64_t number;

    JUCE_DECLARE_NON_COPYABLE (Waiting)
};

Reply::Reply (std::shared_ptr<Waiting> w) : waiting (std::move (w)) {}

void Reply::confirm()
{
    if (waiting == nullptr)
        return;

    const auto connection = waiting->table->take (waiting->number);

    // The sender has shut only its writing side and waits with its own deadline: the answer fits the
    // empty buffer at once. One that has given up already makes this fail, which changes nothing.
    if (connection.isValid())
        [[maybe_unused]] const auto sent = ::send (connection.get(), answer, answerBytes, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool Reply::isPending() const
{
    return waiting != nullptr && waiting->table->contains (waiting->number);
}

//==============================================================================
/** The listener's one thread: the only thread the application starts itself. It sleeps in poll() on
    the listening socket, the open connections and its wake-up counter, with no timeout but the
    earliest connection's deadline, so that an idle window costs it no wake-up. It reads what arrives
    without ever blocking, drops connections that break the rules or overrun their deadline, and hands
    each valid command line on with a Reply, its connection kept open in the table of pending answers.
    The Listener's destructor writes the wake-up counter when it wants the thread to stop.
*/
class Listener::Worker : public juce::Thread
{
public:
    Worker (Descriptor listeningSocket, Descriptor wakeUpCounter,
            std::shared_ptr<PendingAnswers> pendingAnswers, OnHandOver callback)
        : juce::Thread ("hand-over"),
          listening (std::move (listeningSocket)),
          wakeUp (std::move (wakeUpCounter)),
          pending (std::move (pendingAnswers)),
          onHandOver (std::move (callback))
    {
    }

    ~Worker() override
    {
        // The flag first, so that the thread, woken, finds it set.
        signalThreadShouldExit();
        ::eventfd_write (wakeUp.get(), 1);
        stopThread (2000);
    }

    void run() override
    {
        std::vector<pollfd> entries;

        while (! threadShouldExit())
        {
            // The wake-up counter, the open connections in the order of `connections`, then the
            // listening socket while there is room for another connection.
            entries.clear();
            entries.push_back ({ wakeUp.get(), POLLIN, 0 });

            for (const auto& connection : connections)
                entries.push_back ({ connection.socket.get(), POLLIN, 0 });

            const auto hasRoom = connections.size() < maxConnections;

            if (hasRoom)
                entries.push_back ({ listening.get(), POLLIN, 0 });

            if (::poll (entries.data(), (nfds_t) entries.size(), millisecondsUntilNextDeadline()) < 0)
            {
                if (errno != EINTR)
                    wait (failurePauseMs);  // a failing poll() would otherwise spin

                continue;
            }

            if (entries.front().revents != 0)
            {
                drainWakeUp();
                continue;
            }

            const auto now = Clock::now();

            for (size_t i = 0; i < connections.size(); ++i)
                if ((entries[i + 1].revents != 0 && ! readFrom (connections[i])) || now >= connections[i].deadline)
                    connections[i].socket = {};

            connections.erase (std::remove_if (connections.begin(), connections.end(),
                                               [] (const Connection& c) { return ! c.socket.isValid(); }),
                               connections.end());

            if (hasRoom && entries.back().revents != 0)
                acceptWaiting();
        }
    }

private:
    struct Connection
    {
        Descriptor socket;
        std::string bytes;
        Clock::time_point deadline;
    };

    void acceptWaiting()
    {
        while (connections.size() < maxConnections)
        {
            Descriptor socket { ::accept4 (listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC) };

            if (! socket.isValid())
            {
                // None left waiting, or a failure such as too many open files: then pause, since the
                // waiting connection would wake poll() again at once.
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    wait (failurePauseMs);

                return;
            }

            // The folder already keeps other users out; the peer's credentials make sure of it.
            if (hasSameUser (socket))
                connections.push_back ({ std::move (socket), {}, Clock::now() + messageDeadline });
        }
    }

    /** Reads what the connection has sent so far; false when it is finished with, delivered or dropped. */
    bool readFrom (Connection& connection)
    {
        char buffer[1024];

        for (;;)
        {
            const auto received = ::recv (connection.socket.get(), buffer, sizeof (buffer), 0);

            if (received > 0)
            {
                connection.bytes.append (buffer, (size_t) received);

                if (! couldBecomeMessage (connection.bytes))
                    return false;

                continue;
            }

            if (received == 0)
            {
                if (auto commandLine = commandLineIn (connection.bytes))
                    handOver (*commandLine, std::move (connection.socket));

                return false;
            }

            if (errno == EINTR)
                continue;

            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }

    /** Passes the message on with the means to answer it, unless its sender has hung up entirely
        already: a launch that gave up while this instance was stopped must not bring it forward later.
    */
    void handOver (const juce::String& commandLine, Descriptor connection)
    {
        pollfd entry { connection.get(), 0, 0 };

        if (::poll (&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR)) != 0)
            return;

        if (const auto number = pending->add (std::move (connection)))
            onHandOver (commandLine, Reply (std::make_shared<Reply::Waiting> (pending, *number)));
    }

    /** The earliest deadline of the open connections, as a timeout for poll(): -1 (none) without any. */
    int millisecondsUntilNextDeadline() const
    {
        if (connections.empty())
            return -1;

        auto earliest = connections.front().deadline;

        for (const auto& connection : connections)
            earliest = std::min (earliest, connection.deadline);

        return millisecondsUntil (earliest);
    }

    void drainWakeUp()
    {
        eventfd_t count;
        ::eventfd_read (wakeUp.get(), &count);
    }

    Descriptor listening, wakeUp;
    const std::shared_ptr<PendingAnswers> pending;
    const OnHandOver onHandOver;
    std::vector<Connection> connections;

    JUCE_DECLARE_NON_COPYABLE (Worker)
};

//==============================================================================
Listener::Listener (OnHandOver onHandOver, const Roots& roots)
    : Listener (std::make_shared<const PrivateFolder> (true, roots), std::move (onHandOver))
{
}

Listener::Listener (std::shared_ptr<const PrivateFolder> folderToUse, OnHandOver onHandOver)
    : folder (std::move (folderToUse)),
      pending (std::make_shared<PendingAnswers>())
{
    jassert (onHandOver != nullptr);

    sockaddr_un address;

    if (onHandOver == nullptr || folder == nullptr || ! folder->isOpen() || ! makeAddress (folder->pathTo (socketName), address))
        return;

    // Only the holder of the single-instance lock listens, so whatever is at the path was left by an
    // instance that was killed, and replacing it inside our own folder is safe. Should a listener still
    // answer there after all (EAGAIN: it answers but is busy), it keeps its socket and we do not listen.
    auto socket = makeSocket();
    const auto probe = makeSocket();
    Descriptor wakeUp { ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK) };

    if (! socket.isValid() || ! probe.isValid() || ! wakeUp.isValid())
        return;

    if (const auto error = tryConnect (probe, address); error == 0 || error == EAGAIN)
        return;

    folder->remove (socketName);

    if (::bind (socket.get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        return;

    // From here on the socket file is ours: remember which file it is, so that the destructor
    // removes this one and nothing that may have replaced it.
    struct stat info {};

    if (folder->statusOf (socketName, info))
    {
        madeSocketFile = true;
        socketDevice = info.st_dev;
        socketInode = info.st_ino;
    }

    // Connecting takes the right to write the socket, which bind() gives only as the umask allows:
    // under a umask such as 0222 no launch of the user's (root's aside) could hand over.
    if (! madeSocketFile || ! folder->setMode (socketName, 0600) || ::listen (socket.get(), (int) maxConnections) != 0)
        return;

    worker = std::make_unique<Worker> (std::move (socket), std::move (wakeUp), pending, std::move (onHandOver));

    if (! worker->startThread())
        worker.reset();
}

Listener::~Listener()
{
    // The waiting launches first: they learn at once that no answer will come, and try again.
    pending->close();
    worker.reset();

    struct stat info {};

    if (madeSocketFile
        && folder->statusOf (socketName, info)
        && info.st_dev == socketDevice
        && info.st_ino == socketInode)
        folder->remove (socketName);
}

bool Listener::isListening() const
{
    return worker != nullptr;
}

//==============================================================================
InstanceLock::InstanceLock (const Roots& roots)
    : privateFolder (std::make_shared<const PrivateFolder> (true, roots))
{
    if (! privateFolder->isOpen())
        return;

    // A lock file made here gets 0600 whatever the umask: one that the umask left read-only would be
    // taken this once and could not be opened for writing, and so locked, by the user's next launch.
    fd = privateFolder->openFile (lockName, O_RDWR | O_CREAT | O_EXCL, 0600);

    if (fd >= 0)
        ::fchmod (fd, 0600);
    else if (errno == EEXIST)
        fd = privateFolder->openFile (lockName, O_RDWR);

    if (fd < 0)
    {
        lockFileError = errno;
        return;
    }

    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;

    for (;;)
    {
        if (::fcntl (fd, F_OFD_SETLK, &lock) == 0)
        {
            current = State::held;
            return;
        }

        if (errno != EINTR)
            break;
    }

    if (errno == EAGAIN || errno == EACCES)
        current = State::heldElsewhere;
    else
        lockFileError = errno;

    ::close (fd);
    fd = -1;
}

InstanceLock::~InstanceLock()
{
    if (fd >= 0)
        ::close (fd);
}

juce::String InstanceLock::whyUnavailable() const
{
    if (current != State::unavailable)
        return {};

    if (lockFileError == 0)
        return "no lock can be had in " + privateFolder->location().getFullPathName()
             + " (it must be a folder of this user's, closed to others)";

    return "the lock file " + privateFolder->location().getChildFile (lockName).getFullPathName()
         + " cannot be made or locked: " + juce::String (std::strerror (lockFileError));
}

//==============================================================================
bool fitsInAMessage (const juce::String& commandLine)
{
    return (size_t) commandLine.getNumBytesAsUTF8() + prefixBytes + 1 <= maxMessageBytes;
}

bool send (const juce::String& commandLine, Clock::time_point deadline, const Roots& roots)
{
    const auto message = prefix + commandLine + "\n";
    const auto* bytes = message.toRawUTF8();
    const auto size = message.getNumBytesAsUTF8();

    if (! fitsInAMessage (commandLine) || Clock::now() >= deadline)
        return false;

    const PrivateFolder folder (false, roots);
    sockaddr_un address;

    if (! folder.isOpen() || ! makeAddress (folder.pathTo (socketName), address))
        return false;

    const auto socket = makeSocket();

    if (! socket.isValid())
        return false;

    // A full backlog means a busy listener: try again until the deadline. Anything else (ENOENT,
    // ECONNREFUSED: nobody listens) is final.
    for (;;)
    {
        const auto error = tryConnect (socket, address);

        if (error == 0)
            break;

        if (error != EAGAIN || Clock::now() >= deadline)
            return false;

        juce::Thread::sleep (5);
    }

    for (size_t written = 0; written < size;)
    {
        // MSG_NOSIGNAL: a listener that hangs up must make this fail, not kill the process with SIGPIPE.
        const auto sent = ::send (socket.get(), bytes + written, size - written, MSG_NOSIGNAL);

        if (sent > 0)
            written += (size_t) sent;
        else if (sent < 0 && errno == EINTR)
            continue;
        else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor (socket, POLLOUT, deadline))
            continue;
        else
            return false;
    }

    // The message is whole; the connection stays open for the answer, which comes only once the
    // instance has acted on it. Bytes in the listener's buffer prove nothing: a stopped or closing
    // instance takes them and never acts.
    if (::shutdown (socket.get(), SHUT_WR) != 0)
        return false;

    std::string received;

    while (received.size() < answerBytes)
    {
        char buffer[64];
        const auto got = ::recv (socket.get(), buffer, sizeof (buffer), 0);

        if (got > 0)
            received.append (buffer, (size_t) got);
        else if (got < 0 && errno == EINTR)
            continue;
        else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor (socket, POLLIN, deadline))
            continue;
        else
            return false;   // closed without an answer, a failure, or the deadline
    }

    return received.compare (0, answerBytes, answer) == 0;
}

bool send (const juce::String& commandLine, const Roots& roots)
{
    return send (commandLine, Clock::now() + sendPatience, roots);
}

juce::File socketFile (const Roots& roots)
{
    return PrivateFolder::locate (roots).getChildFile (socketName);
}

} // namespace ovra::handover
