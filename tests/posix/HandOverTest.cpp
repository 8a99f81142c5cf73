/*
 * Tests the hand-over between launches on Linux: a listener run by the instance that holds the
 * lock takes command lines that later launches send through a Unix socket in a private per-user
 * folder, and answers each one once the instance confirms it. Most tests use the HandOver fixture,
 * which points XDG_RUNTIME_DIR at a fresh folder so each test has its own socket path, and records
 * every delivery under a mutex from the listener's thread, answering, keeping or dropping the
 * reply as its answering field says. Hand-made sockets send bytes that send() never would, or sit
 * at the listener's path. SystemStandIns gives the folder-choice tests their own /run/user and
 * /tmp through Roots. Many tests end with deliveredBeforeAFence, which shows both that the
 * listener still works and that nothing else got through.
 */
#include "app/posix/HandOver.h"

#include "tests/support/Cases.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SocketAddress.h"
#include "tests/support/TempFolder.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;
using ovra::handover::Listener;
using ovra::handover::PrivateFolder;
using ovra::handover::Reply;

namespace
{
    using Clock = std::chrono::steady_clock;
    using Lines = std::vector<juce::String>;

    // Uses the steady clock, so a change of the wall clock during a test cannot stretch or shrink
    // a measured time; the count is truncated to whole milliseconds.
    int millisecondsSince (Clock::time_point start)
    {
        return (int) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
    }

    /** Sets an environment variable (or unsets it, for nullptr) for one test, and puts the old value
        back afterwards.
    */
    class ScopedEnvironment
    {
    public:
        // Only the pointer to the name is kept, so the name must outlive the object; every use in
        // this file passes a string literal, while setenv copies the value itself.
        ScopedEnvironment (const char* nameToSet, const char* value)
            : name (nameToSet)
        {
            // The old value is copied into a std::string before anything changes, because the
            // pointer that getenv returns points into the environment, which the setenv or
            // unsetenv below may change.
            if (const auto* old = std::getenv (name))
                previous = old;

            // A null value unsets the variable, which is not the same as setting it to an empty
            // string; the third argument of 1 overwrites any value already there.
            if (value != nullptr)
                ::setenv (name, value, 1);
            else
                ::unsetenv (name);
        }

        // Puts back exactly what was there at construction: a variable that was unset then is
        // unset again, even if the test set it. Nested objects for the same name unwind in reverse
        // order, so each restores the value its outer one set.
        ~ScopedEnvironment()
        {
            if (previous.has_value())
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        // Empty when the variable was unset at construction; an empty string here means it was set
        // to "".
        std::optional<std::string> previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
    };

    /** Connects or binds the socket to the file; false when that fails or the path does not fit. */
    bool attach (int socket, const juce::File& file, int (*connectOrBind) (int, const sockaddr*, socklen_t))
    {
        // The address is built from the file's path; socketAddressOf gives nothing when that path
        // is too long to fit the address.
        const auto address = ovra::test::socketAddressOf (file);
        // The whole sockaddr_un is passed with its full size, so connect or bind sees the path and
        // its terminating zero.
        return address.has_value() && connectOrBind (socket, reinterpret_cast<const sockaddr*> (&*address), sizeof (*address)) == 0;
    }

    /** A socket of the test's own, closed when it goes. */
    class Socket
    {
    public:
        // Non-blocking, so connect() to a listener whose backlog is full fails at once instead of
        // waiting, and recv() in waitUntilClosed returns EAGAIN instead of blocking when nothing
        // has arrived yet.
        Socket() : fd (::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
        ~Socket()               { ::close (fd); }

        int get() const         { return fd; }

    private:
        int fd;

        JUCE_DECLARE_NON_COPYABLE (Socket)
    };

    /** A connection made by hand, to send the listener what send() never would. */
    class Client
    {
    public:
        // Whether the connection was made is decided once, here; socket is declared before
        // connected, so it already exists when this initializer calls get().
        explicit Client (const juce::File& file)
            : connected (attach (socket.get(), file, ::connect))
        {
        }

        bool isConnected() const    { return connected; }

        /** Writes as much as the connection takes: the listener may hang up before the end. */
        void write (const std::string& bytes)
        {
            // send() may take only part of the bytes, so the loop goes on from where the last call
            // stopped until all of them are written.
            for (size_t written = 0; written < bytes.size();)
            {
                // MSG_NOSIGNAL makes a write to a connection the listener has closed fail with
                // EPIPE instead of raising SIGPIPE, which would end the whole test process.
                const auto sent = ::send (socket.get(), bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);

                // Stops at the first failure, including EAGAIN when the non-blocking socket's
                // buffer is full; the rest is dropped, which lets the flood case end once the
                // listener stops reading.
                if (sent <= 0)
                    return;

                written += (size_t) sent;
            }
        }

        /** Tells the listener that nothing more will come. */
        void finish()               { ::shutdown (socket.get(), SHUT_WR); }

        /** Waits until the listener closes the connection, keeping what it wrote before (see
            answer()); false if it is still open after the time given.
        */
        bool waitUntilClosed (int milliseconds)
        {
            // The wait is measured from here, so each poll below gets only the time that is left,
            // not the full time again.
            const auto start = Clock::now();

            for (;;)
            {
                // poll() wakes for data or for a hang-up; the timeout is clamped at zero, so once
                // time is up it returns at once and the check below decides.
                pollfd entry { socket.get(), POLLIN, 0 };
                ::poll (&entry, 1, std::max (0, milliseconds - millisecondsSince (start)));

                char byte;
                // One byte at a time, so every byte the listener wrote before closing is kept in
                // fromListener in order.
                const auto received = ::recv (socket.get(), &byte, 1, 0);

                if (received == 1)
                {
                    fromListener.push_back (byte);
                    // Another byte may already be waiting, so the loop reads again without a time
                    // check; the close is only seen once the buffer is empty.
                    continue;
                }

                // Zero is an orderly close; a hard error such as a reset also means the connection
                // is gone. EAGAIN means still open with nothing to read, and EINTR is simply
                // retried.
                if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR))
                    return true;

                // Checked only after a read, so waitUntilClosed (0) still polls and reads once: it
                // returns true only if the connection is closed already.
                if (millisecondsSince (start) >= milliseconds)
                    return false;
            }
        }

        /** What the listener wrote back, as read by waitUntilClosed(). */
        const std::string& answer() const   { return fromListener; }

    private:
        // Declared before connected so that it is built first and connected's initializer can use
        // its descriptor.
        Socket socket;
        const bool connected;
        // Grows over every call to waitUntilClosed, so answer() holds all bytes received so far.
        std::string fromListener;
    };

    /** A socket bound at the path by the test itself, listening (but never accepting) when asked. */
    class BoundSocket
    {
    public:
        // Bound only if bind() succeeds and, when a backlog is given, listen() succeeds too.
        // Without a backlog the socket is bound but never listening, so connects to it are refused
        // while its file stays at the path.
        BoundSocket (const juce::File& file, std::optional<int> backlog)
            : bound (attach (socket.get(), file, ::bind)
                     && (! backlog.has_value() || ::listen (socket.get(), *backlog) == 0))
        {
        }

        bool isBound() const    { return bound; }

        // On the non-blocking socket accept() returns at once: true only if a connection was
        // already queued, which is then taken and closed.
        bool hasWaitingConnection() const
        {
            const auto accepted = ::accept (socket.get(), nullptr, nullptr);

            if (accepted < 0)
                return false;

            ::close (accepted);
            return true;
        }

    private:
        Socket socket;
        const bool bound;
    };

    // The ASSERTs here leave only this helper when they fail; the failure is recorded, but the
    // calling test carries on.
    void makeFolder (const juce::File& folder, mode_t mode)
    {
        // mkdir's mode is cut by the umask, so the folder is made closed first.
        ASSERT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0);
        // chmod is not affected by the umask, so the exact mode asked for is set, including the
        // sticky bit of 01777.
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), mode), 0);   // past the umask
    }

    /** Stand-ins for the system's /run/user and /tmp, in a folder of the test's own, so that nothing a
        test does reaches the real ones. The user's runtime folder in the first is missing until a test
        makes it.
    */
    struct SystemStandIns
    {
        // The modes follow the real folders: 0755 for /run/user, and 01777, writable by all but
        // sticky, for /tmp.
        SystemStandIns()
        {
            makeFolder (userRuntimeFolders, 0755);
            makeFolder (temporaryFolder, 01777);
        }

        // Roots takes the runtime folders first and the temporary folder second.
        ovra::handover::Roots roots() const     { return { userRuntimeFolders, temporaryFolder }; }

        /** The system's runtime folder of the effective user: /run/user/<euid>. */
        juce::File userRuntimeFolder() const    { return userRuntimeFolders.getChildFile (juce::String ((unsigned int) ::geteuid())); }

        // Declared before the two files below, so that their initializers can use it.
        const ovra::test::TempFolder folder;
        const juce::File userRuntimeFolders = folder / "run-user", temporaryFolder = folder / "tmp";
    };

    /** The names in a folder, sorted; empty for a folder that is missing. */
    juce::StringArray namesIn (const juce::File& folder)
    {
        // Lists only the folder's own entries, without going into subfolders.
        juce::StringArray names;

        // Links are not followed, so a link in the folder is listed under its own name.
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (entry.getFileName());

        // Sorted, case-sensitively, so that two lists compare equal whatever order the directory
        // gives its entries in.
        names.sort (false);
        return names;
    }

    int numberOfThreads()
    {
        // Each thread of the process has a directory under /proc/self/task, so this counts the
        // process's threads, the listener's among them.
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    bool isRoot()
    {
        // Giving a file to another user, and taking another user's identity, both need an
        // effective uid of 0.
        return ::geteuid() == 0;
    }

    /** A row of a table of cases: what it shows, and what the test takes. */
    template <typename Value>
    struct Case
    {
        // What gtest prints as the case's name through PrintTo below.
        const char* what;
        Value value;
    };

    // Found by gtest through argument-dependent lookup, so a failure names the case by its text
    // instead of printing its bytes.
    template <typename Value>
    void PrintTo (const Case<Value>& c, std::ostream* os)      { *os << c.what; }

    //==============================================================================
    /** Each test has a runtime folder of its own, since the tests run side by side. */
    class HandOver : public ::testing::Test
    {
    protected:
        // One command line as handed to the callback, and whether the callback ran on JUCE's
        // message thread.
        struct Delivery
        {
            juce::String commandLine;
            bool onMessageThread;
        };

        /** A listener in the private folder that it opens itself, with these stand-ins for /run/user and /tmp. */
        std::unique_ptr<Listener> listen (const ovra::handover::Roots& roots = {})
        {
            // The callback captures the fixture, so each listener must be gone before the fixture
            // is: the tests hold them in locals of the test body, which are destroyed first.
            return std::make_unique<Listener> ([this] (const juce::String& commandLine, Reply reply) { record (commandLine, std::move (reply)); },
                                               roots);
        }

        /** A listener in a private folder opened before. */
        std::unique_ptr<Listener> listenIn (std::shared_ptr<const PrivateFolder> folder)
        {
            // The listener uses the folder the lock opened, so its socket ends up beside the lock
            // file.
            return std::make_unique<Listener> (std::move (folder),
                                               [this] (const juce::String& commandLine, Reply reply) { record (commandLine, std::move (reply)); });
        }

        /** On the listener's thread: notes the command line, then answers at once, as an instance that
            has come forward does, or keeps the reply for the test, or drops it, as `answering` says.
        */
        void record (const juce::String& commandLine, Reply reply)
        {
            // record runs on the listener's thread while the test thread reads delivered and
            // replies, so both go through this one mutex.
            const std::lock_guard<std::mutex> guard (deliveryLock);
            // existsAndIsCurrentThread is false on the listener's own thread, which is what the
            // command-line test checks.
            delivered.push_back ({ commandLine, juce::MessageManager::existsAndIsCurrentThread() });

            // With Answering::never the reply is neither confirmed nor kept, so it is destroyed
            // unconfirmed when record returns.
            if (answering == Answering::atOnce)
                reply.confirm();
            else if (answering == Answering::later)
                replies.push_back (std::move (reply));
        }

        size_t numberDelivered()
        {
            const std::lock_guard<std::mutex> guard (deliveryLock);
            return delivered.size();
        }

        /** The replies kept so far (Answering::later). */
        std::vector<Reply> keptReplies()
        {
            // Returns the vector by value under the lock; the tests confirm the returned replies
            // and expect the waiting launch to get its answer.
            const std::lock_guard<std::mutex> guard (deliveryLock);
            return replies;
        }

        bool waitForDeliveries (size_t count, int milliseconds = 3000)
        {
            // Runs JUCE's message loop while waiting, for up to three seconds by default, and
            // reports whether the count was reached.
            return ovra::test::runMessageLoopUntil ([&] { return numberDelivered() >= count; }, milliseconds);
        }

        /** Sends one more message, waits for it, and returns the command lines delivered besides it.

            The listener reads its connections side by side, so a message whose sender finished just
            before the fence's may still be handed on just after it: once the fence is in, the loop
            runs a little longer for such a straggler before the lines are counted.
        */
        Lines deliveredBeforeAFence()
        {
            // Counted before the fence is sent, so the wait below is for one delivery more than
            // there were.
            const auto before = numberDelivered();

            EXPECT_TRUE (ovra::handover::send ("fence"));
            EXPECT_TRUE (waitForDeliveries (before + 1));
            // The loop runs another 300 ms after the fence so that a message read side by side
            // with it has time to arrive.
            ovra::test::runMessageLoop (300);

            Lines lines;
            int fences = 0;
            // The lock is taken only after the waits: holding it while waiting would block record
            // on the listener's thread.
            const std::lock_guard<std::mutex> guard (deliveryLock);

            for (const auto& delivery : delivered)
            {
                if (delivery.commandLine == "fence")
                    ++fences;
                else
                    lines.push_back (delivery.commandLine);
            }

            // Exactly one fence is expected: none means it was lost, two means it was handed on
            // twice.
            if (fences != 1)
                ADD_FAILURE() << "the fence arrived " << fences << " times";

            return lines;
        }

        void makeChannelFolder()
        {
            // Made closed to others, as a private folder must be, for tests that put something
            // inside it themselves.
            makeFolder (channelFolder, 0700);
        }

        // A fresh folder for each test; the tests run side by side, so they must not share a
        // socket path.
        ovra::test::TempFolder runtime;
        // Declared after runtime, whose path it uses, and before socket, so socketFile() below
        // already reads the test's own XDG_RUNTIME_DIR.
        ScopedEnvironment runtimeVariable { "XDG_RUNTIME_DIR", runtime.path().getFullPathName().toRawUTF8() };
        // Worked out once, while the variable points at this test's folder; the tests expect it
        // under that folder's private subfolder.
        const juce::File socket = ovra::handover::socketFile();
        // The private folder the socket and the lock file share.
        const juce::File channelFolder = socket.getParentDirectory();

        enum class Answering { atOnce, later, never };
        // Answering at once is the default, as an instance that came forward would.
        Answering answering = Answering::atOnce;

        std::mutex deliveryLock;
        std::vector<Delivery> delivered;
        std::vector<Reply> replies;
    };
}

//==============================================================================
TEST (HandOverFolder, IsFitOnlyWhenARealFolderOfTheUserClosedToOthers)
{
    // Only numbers are checked: the mode and owner are passed in directly, so no file is made and
    // any uid works as the user.
    const uid_t user = 1000;

    struct Case
    {
        mode_t mode;
        uid_t owner;
        bool fit;
    };

    // Only 0700 and 0300 fit: any group or other bit fails on its own, for example 0710 for just
    // the group's execute bit, and so does another owner or anything that is not a directory.
    const Case cases[] {
        { S_IFDIR | 0700,   user,       true },
        { S_IFDIR | 0300,   user,       true },     // no reading its list, but still closed to others
        { S_IFDIR | 0700,   user + 1,   false },
        { S_IFDIR | 0700,   0,          false },
        { S_IFDIR | 0710,   user,       false },
        { S_IFDIR | 0720,   user,       false },
        { S_IFDIR | 0740,   user,       false },
        { S_IFDIR | 0701,   user,       false },
        { S_IFDIR | 0702,   user,       false },
        { S_IFDIR | 0704,   user,       false },
        { S_IFDIR | 0755,   user,       false },
        { S_IFLNK | 0700,   user,       false },
        { S_IFREG | 0700,   user,       false },
        { S_IFSOCK | 0700,  user,       false },
    };

    for (const auto& c : cases)
    {
        // %o prints the mode in octal, so S_IFDIR | 0700 shows as 40700 in a failure.
        SCOPED_TRACE (juce::String::formatted ("%o", (unsigned int) c.mode) + " owned by " + juce::String ((int) c.owner));
        EXPECT_EQ (ovra::handover::isPrivateFolder (c.mode, c.owner, user), c.fit);
    }
}

TEST (HandOverPlace, IsInTheRuntimeFolderWhenThatIsTheUsersOwnClosedToOthersElseInTheSystemsElseInTmp)
{
    // own (0700) fits as a runtime folder and open (0750) does not; link points at own, to show
    // that the folder it reaches is what counts.
    const ovra::test::TempFolder folders;
    const auto own = folders / "own", open = folders / "open";
    makeFolder (own, 0700);
    makeFolder (open, 0750);
    ASSERT_TRUE (own.createSymbolicLink (folders / "link", false));

    const SystemStandIns system;
    // end adds text to the path, such as the trailing slash that the second case checks.
    const auto path = [] (const juce::File& folder, const char* end = "") { return (folder.getFullPathName() + end).toStdString(); };
    // The fallback in /tmp carries the effective uid in its name, since /tmp is shared by every
    // user.
    const auto inTmp = system.temporaryFolder.getChildFile ("ovra-vandrel-" + juce::String ((unsigned int) ::geteuid()) + "/handover").getFullPathName();
    // The system's runtime folder is per user already, so the folder inside it has no uid in its
    // name.
    const auto inSystemRuntime = system.userRuntimeFolder().getChildFile ("ovra-vandrel/handover").getFullPathName();

    struct Case
    {
        const char* what;
        std::optional<std::string> runtime;
        std::optional<juce::String> socket;     // nothing: where the variable gives no fit folder
    };

    // A case without a socket expects the fallback: the system's runtime folder in the pass where
    // it exists, /tmp in the other.
    const Case cases[] {
        { "the user's own folder",                      path (own),                 own.getChildFile ("ovra-vandrel/handover").getFullPathName() },
        { "the same with a slash at the end",           path (own, "/"),            own.getChildFile ("ovra-vandrel/handover").getFullPathName() },
        { "a link to it: the folder reached counts",    path (folders / "link"),    (folders / "link/ovra-vandrel/handover").getFullPathName() },
        { "unset",                                      std::nullopt,               std::nullopt },
        { "empty",                                      "",                         std::nullopt },
        { "a relative path",                            "run/user/7",               std::nullopt },
        { "a folder that is missing",                   path (folders / "missing"), std::nullopt },
        { "a folder open to the group",                 path (open),                std::nullopt },
    };

    // Without a fit runtime folder in the variable: the system's runtime folder of the user's when it
    // is there, else /tmp.
    for (const auto systemRuntimeIsThere : { false, true })
    {
        // The first pass runs while /run/user/<euid> is missing, so every unfit case falls back to
        // /tmp; then the folder is made, and the same cases expect it instead.
        if (systemRuntimeIsThere)
            makeFolder (system.userRuntimeFolder(), 0700);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (systemRuntimeIsThere ? ", /run/user/<euid> there" : ", /run/user/<euid> missing"));
            // Made inside the loop, so each case starts from the variable as it was before, and it
            // is restored when the case ends.
            ScopedEnvironment runtime ("XDG_RUNTIME_DIR", c.runtime.has_value() ? c.runtime->c_str() : nullptr);
            EXPECT_EQ (ovra::handover::socketFile (system.roots()).getFullPathName(),
                       c.socket.value_or (systemRuntimeIsThere ? inSystemRuntime : inTmp));
        }
    }

    EXPECT_EQ (namesIn (system.userRuntimeFolder()), juce::StringArray()) << "looking makes nothing";
    EXPECT_EQ (namesIn (system.temporaryFolder), juce::StringArray()) << "looking makes nothing";

    // The application's own stand-in for /tmp is /tmp itself, whatever TMPDIR says.
    ScopedEnvironment temporary ("TMPDIR", path (folders.path()).c_str());
    // Roots() is built after TMPDIR was pointed elsewhere, and its temporary folder is still
    // expected to be /tmp.
    EXPECT_EQ (ovra::handover::Roots().temporaryFolder, juce::File ("/tmp"));
}

//==============================================================================
namespace
{
    // The bound is in bytes of the whole message: a 13-byte prefix, the text, and a line feed.
    // With 4096 - 14 = 4082 bytes of text the message is exactly 4096 bytes; 2041 two-byte
    // characters give the same 4082 bytes.
    const Case<juce::String> commandLines[] {
        { "empty, as for a launch without arguments",   "" },
        { "a file",                                     "plain.txt" },
        { "quotes and text beyond ASCII",               juce::String::fromUTF8 ("\"my shots/a b.png\" ünïcødé € 🎹") },
        { "line feeds inside and at the end",           "first\nsecond\n" },
        { "tabs and returns",                           "tab\tand\rreturn" },
        { "as long as the bound allows",                juce::String::repeatedString ("x", 4096 - 14) },
        { "as many bytes in two-byte characters",       juce::String::repeatedString (juce::String::fromUTF8 ("é"), (4096 - 14) / 2) },
    };

    class HandOverCommandLine : public HandOver, public ::testing::WithParamInterface<Case<juce::String>> {};
}

TEST_P (HandOverCommandLine, IsDeliveredOnceExactlyAndAnswered)
{
    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    // fitsInAMessage and send() must agree on the bound, so each case at it is checked with both.
    EXPECT_TRUE (ovra::handover::fitsInAMessage (GetParam().value));
    EXPECT_TRUE (ovra::handover::send (GetParam().value));
    ASSERT_TRUE (waitForDeliveries (1));

    EXPECT_EQ (delivered[0].commandLine, GetParam().value);
    EXPECT_FALSE (delivered[0].onMessageThread) << "the listener's own thread: it needs no message loop";
    // The fence also proves the line was delivered once only and that nothing else came with it.
    EXPECT_EQ (deliveredBeforeAFence(), Lines { GetParam().value });
}

INSTANTIATE_TEST_SUITE_P (Cases, HandOverCommandLine, ::testing::ValuesIn (commandLines), ovra::test::ByIndex());

TEST_F (HandOver, SendRefusesACommandLineBeyondTheBound)
{
    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    // One byte over in each form: 4083 single-byte characters make a 4097-byte message, and 2042
    // two-byte characters give 4084 bytes of text, a message of 4098.
    for (const auto& tooLong : { juce::String::repeatedString ("x", 4096 - 13),
                                 juce::String::repeatedString (juce::String::fromUTF8 ("é"), (4096 - 14) / 2 + 1) })
    {
        // A launch tells its window without the text then, as the only message it sends.
        EXPECT_FALSE (ovra::handover::fitsInAMessage (tooLong));
        EXPECT_FALSE (ovra::handover::send (tooLong));
    }

    // Nothing was delivered, so send() refused the text before connecting at all.
    EXPECT_EQ (deliveredBeforeAFence(), Lines {});
}

TEST_F (HandOver, SendFailsAtOnceWhenNobodyListens)
{
    // Each state must fail within half a second, well inside any deadline send() might wait for.
    const auto failsQuickly = [] (const char* state)
    {
        SCOPED_TRACE (state);
        const auto start = Clock::now();
        EXPECT_FALSE (ovra::handover::send ("anyone?"));
        EXPECT_LT (millisecondsSince (start), 500);
    };

    failsQuickly ("no folder");

    makeChannelFolder();
    failsQuickly ("no socket");

    // The temporary object is destroyed at the end of this statement; closing a bound Unix socket
    // leaves its file behind, so a connect to it is refused.
    BoundSocket { socket, std::nullopt };    // bound and closed at once: the file stays behind
    ASSERT_TRUE (socket.exists());
    failsQuickly ("a socket left behind by a listener that is gone");

    ASSERT_EQ (::unlink (socket.getFullPathName().toRawUTF8()), 0);   // the framework takes a socket file for a folder
    ASSERT_TRUE (socket.replaceWithText ("not a socket"));
    failsQuickly ("a plain file");
}

TEST_F (HandOver, SendGivesUpWithinItsTimeWhenTheListenerTakesNothing)
{
    makeChannelFolder();
    // A backlog of 0 and no accept(): connections queue until the kernel refuses more.
    const BoundSocket stuck (socket, 0);
    ASSERT_TRUE (stuck.isBound());

    // Fill the backlog of a listener that never accepts, until connecting fails.
    std::vector<std::unique_ptr<Client>> waiting;

    // Clients are added until one fails to connect; since the socket is non-blocking, that failure
    // comes at once. The 64 caps the loop if connecting never fails.
    while (waiting.size() < 64 && (waiting.empty() || waiting.back()->isConnected()))
        waiting.push_back (std::make_unique<Client> (socket));

    // Only once a connect has failed is the backlog known to be full; otherwise send() would
    // simply connect and wait.
    ASSERT_FALSE (waiting.back()->isConnected());

    const auto start = Clock::now();
    EXPECT_FALSE (ovra::handover::send ("anyone?"));
    // send() is expected to give up within two seconds even though the connection never gets
    // anywhere.
    EXPECT_LT (millisecondsSince (start), 2000);
}

//==============================================================================
namespace
{
    /** Leaves something at the socket's path, as an instance that was killed might. */
    using Leave = std::function<void (const juce::File& socket)>;

    // The first row binds a listening socket and closes it at once, so a socket file is left with
    // nobody behind it; the last leaves a link whose target does not exist.
    const Case<Leave> leftovers[] {
        { "a socket whose listener was killed", [] (const juce::File& socket) { BoundSocket { socket, 5 }; } },
        { "a plain file",                       [] (const juce::File& socket) { socket.replaceWithText ("left"); } },
        { "a link to nowhere",                  [] (const juce::File& socket) { juce::File ("/nonexistent/handover").createSymbolicLink (socket, false); } },
    };

    class HandOverLeftover : public HandOver, public ::testing::WithParamInterface<Case<Leave>> {};
}

TEST_P (HandOverLeftover, IsReplacedByANewListener)
{
    makeChannelFolder();
    GetParam().value (socket);
    // exists() follows links, and a link to nowhere counts as missing, hence the second check.
    ASSERT_TRUE (socket.exists() || socket.isSymbolicLink());

    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    EXPECT_TRUE (ovra::handover::send ("after a crash"));
    EXPECT_EQ (deliveredBeforeAFence(), Lines { "after a crash" });
}

INSTANTIATE_TEST_SUITE_P (Cases, HandOverLeftover, ::testing::ValuesIn (leftovers), ovra::test::ByIndex());

TEST_F (HandOver, ASecondListenerLeavesTheLiveOneAlone)
{
    const auto first = listen();
    ASSERT_TRUE (first->isListening());

    bool secondHeard = false;
    // Built with the fixture's runtime folder, so it finds the first listener's socket and is
    // expected not to listen.
    auto second = std::make_unique<Listener> ([&secondHeard] (const juce::String&, Reply) { secondHeard = true; });
    EXPECT_FALSE (second->isListening());

    // Destroying the listener that did not start must leave the live one's socket file where it
    // is.
    second.reset();
    EXPECT_TRUE (socket.exists());

    EXPECT_TRUE (ovra::handover::send ("still here"));
    EXPECT_EQ (deliveredBeforeAFence(), Lines { "still here" });
    EXPECT_FALSE (secondHeard);
}

//==============================================================================
namespace
{
    // Each must be dropped without a delivery. The prefix is 13 bytes, so with 4096 - 13 bytes of
    // text and a line feed the message is 4097 bytes, one over. The flood's write stops when the
    // listener stops reading.
    const Case<std::string> badConnections[] {
        { "nothing at all",                 "" },
        { "no prefix",                      "hello\n" },
        { "the prefix in other case",       "ovra vandrel/x\n" },
        { "another name",                   "OVRA VANDRELX/x\n" },
        { "no slash",                       "OVRA VANDREL x\n" },
        { "only the prefix",                "OVRA VANDREL/" },
        { "no line feed at the end",        "OVRA VANDREL/x" },
        { "more after the line feed",       "OVRA VANDREL/x\ny" },
        { "a NUL byte",                     "OVRA VANDREL/a\0b\n"s },
        { "a byte that is not UTF-8",       "OVRA VANDREL/\xff\n" },
        { "a cut UTF-8 sequence",           "OVRA VANDREL/\xc3\n" },
        { "one byte over the bound",        "OVRA VANDREL/" + std::string (4096 - 13, 'x') + "\n" },
        { "a flood",                        "OVRA VANDREL/" + std::string (100000, 'x') + "\n" },
    };

    class HandOverBadConnection : public HandOver, public ::testing::WithParamInterface<Case<std::string>> {};
}

TEST_P (HandOverBadConnection, IsDroppedAndTheNextMessageStillArrives)
{
    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    Client client (socket);
    ASSERT_TRUE (client.isConnected());
    client.write (GetParam().value);
    // Shutting down the writing side lets the listener see the end of the message at once, instead
    // of waiting for its deadline.
    client.finish();

    // The listener closes the connection without an answer; three seconds leaves room past its
    // deadline.
    EXPECT_TRUE (client.waitUntilClosed (3000));
    EXPECT_EQ (deliveredBeforeAFence(), Lines {});
}

INSTANTIATE_TEST_SUITE_P (Cases, HandOverBadConnection, ::testing::ValuesIn (badConnections), ovra::test::ByIndex());

TEST_F (HandOver, ConnectionsThatHangAreClosedAfterTheirDeadlineAndHoldUpNobody)
{
    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    // silent sends nothing; unfinished sends a whole line but never shuts down its side, so the
    // listener cannot know the message has ended.
    Client silent (socket), unfinished (socket);
    ASSERT_TRUE (silent.isConnected() && unfinished.isConnected());
    unfinished.write ("OVRA VANDREL/held open\n");

    const auto start = Clock::now();
    EXPECT_TRUE (ovra::handover::send ("meanwhile"));
    ASSERT_TRUE (waitForDeliveries (1));
    // The new message is delivered while both others are still held open, so they do not hold up
    // the listener.
    EXPECT_LT (millisecondsSince (start), 700);     // well before the others' deadline of a second

    EXPECT_TRUE (silent.waitUntilClosed (3000));
    EXPECT_TRUE (unfinished.waitUntilClosed (3000));
    // The line from unfinished is never delivered, even though its bytes were complete up to the
    // line feed.
    EXPECT_EQ (deliveredBeforeAFence(), Lines { "meanwhile" });
}

TEST_F (HandOver, MoreHangingConnectionsThanItReadsAtOnceDelayOthersOnlyUntilTheirDeadline)
{
    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    // One more than the listener reads side by side; no more than its backlog holds even before it accepts.
    std::vector<std::unique_ptr<Client>> silent;

    // Nine connections that never write.
    for (int i = 0; i < 9; ++i)
    {
        silent.push_back (std::make_unique<Client> (socket));
        ASSERT_TRUE (silent.back()->isConnected());
    }

    // Answered only once a place is free, after the others' second: a launch's patience is longer.
    EXPECT_TRUE (ovra::handover::send ("patient", Clock::now() + std::chrono::seconds (3)));
    // Four seconds of waiting covers the hanging connections' one-second deadline with room to
    // spare.
    EXPECT_TRUE (waitForDeliveries (1, 4000));

    for (auto& client : silent)
        EXPECT_TRUE (client->waitUntilClosed (3000));

    EXPECT_EQ (deliveredBeforeAFence(), Lines { "patient" });
}

TEST_F (HandOver, DropsAConnectionFromAnotherUser)
{
    if (! isRoot())
        GTEST_SKIP() << "only root can connect as another user here";

    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    // Everything the child needs is made before fork(): the child of a threaded process may only make
    // system calls.
    const auto address = ovra::test::socketAddressOf (socket);
    ASSERT_TRUE (address.has_value());
    const std::string message = "OVRA VANDREL/intruder\n";

    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // Another user to the peer-credential check (the effective uid), still root to the file system
        // (the file-system uid): the private folder alone would otherwise keep it out, and the check
        // the test is after would never be reached.
        if (::setresuid (65534, 65534, 0) != 0)
            ::_exit (2);

        ::setfsuid (0);

        // An invalid uid such as -1 changes nothing and makes setfsuid return the current
        // file-system uid, so this checks that it is 0 and that the effective uid is 65534.
        if (::setfsuid ((uid_t) -1) != 0 || ::geteuid() != 65534)
            ::_exit (2);

        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

        if (::connect (fd, reinterpret_cast<const sockaddr*> (&*address), sizeof (*address)) != 0)
            ::_exit (3);

        ::send (fd, message.data(), message.size(), MSG_NOSIGNAL);
        ::shutdown (fd, SHUT_WR);

        // Exits 0 once the listener has closed the connection, having dropped or taken the message.
        pollfd entry { fd, POLLIN, 0 };
        char byte;
        ::_exit (::poll (&entry, 1, 3000) == 1 && ::recv (fd, &byte, 1, 0) <= 0 ? 0 : 4);
    }

    int status = 0;
    const auto start = Clock::now();

    // Polled with WNOHANG rather than waited for, so a child that hangs is killed after five
    // seconds instead of hanging the test.
    while (::waitpid (child, &status, WNOHANG) == 0)
    {
        if (millisecondsSince (start) > 5000)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            // The child is reaped before the failure, so no process is left behind.
            FAIL() << "the other user's process did not finish";
        }

        juce::Thread::sleep (5);
    }

    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (WEXITSTATUS (status), 0) << "2: could not become another user, 3: could not connect, 4: never closed";
    // The fence shows that the other user's message was never delivered.
    EXPECT_EQ (deliveredBeforeAFence(), Lines {});
}

TEST_F (HandOver, StopsQuicklyRemovesItsSocketAndClosesEveryConnectionUnanswered)
{
    const auto threadsBefore = numberOfThreads();
    // Replies are kept, not confirmed, so one connection stays open waiting for its answer when
    // the listener goes.
    answering = Answering::later;

    auto listener = listen();
    ASSERT_TRUE (listener->isListening());
    // The listener is expected to run on exactly one thread of its own.
    EXPECT_EQ (numberOfThreads(), threadsBefore + 1);

    // A message the listener has passed on, whose answer is still to come, and a connection it is
    // still reading.
    Client late (socket), silent (socket);
    ASSERT_TRUE (late.isConnected() && silent.isConnected());
    late.write ("OVRA VANDREL/too late\n");
    late.finish();
    ASSERT_TRUE (waitForDeliveries (1));
    // A hundred milliseconds pass without the connection closing, because its answer is still to
    // come.
    EXPECT_FALSE (late.waitUntilClosed (100)) << "held open for the answer";

    const auto start = Clock::now();
    listener.reset();
    // Destroying the listener must be quick even with one connection held and another still being
    // read.
    EXPECT_LT (millisecondsSince (start), 1000);

    EXPECT_FALSE (socket.exists());

    // Its run has ended by now; the system may take a moment longer to take the thread itself away.
    const auto threadDeadline = Clock::now() + std::chrono::milliseconds (1000);

    // Polled for up to a second, since the thread's directory under /proc may go a little after
    // its run ends.
    while (numberOfThreads() != threadsBefore && Clock::now() < threadDeadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_EQ (numberOfThreads(), threadsBefore);
    // A wait of 0 returns true only if the connection is closed already, so both must have been
    // closed by the listener's destruction.
    EXPECT_TRUE (silent.waitUntilClosed (0));
    EXPECT_TRUE (late.waitUntilClosed (0));
    EXPECT_EQ (late.answer(), "") << "closed without an answer";

    // The reply outlives its listener harmlessly: it answers nobody.
    auto kept = keptReplies();
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_FALSE (kept[0].isPending());
    // Confirming it now is expected to do nothing, since its listener is gone.
    kept[0].confirm();

    // The socket is gone, so a new launch fails, and the count stays at the single delivery.
    EXPECT_FALSE (ovra::handover::send ("anyone?"));
    EXPECT_EQ (numberDelivered(), 1u);
}

TEST_F (HandOver, TheAnswerComesOnlyOnceTheReplyIsConfirmed)
{
    answering = Answering::later;
    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    // Sent from another thread, since send() blocks until the answer or the ten-second deadline.
    auto sent = std::async (std::launch::async, [] { return ovra::handover::send ("wait for me", Clock::now() + std::chrono::seconds (10)); });
    ASSERT_TRUE (waitForDeliveries (1));

    // 300 ms after delivery send() has still not returned, because the reply has not been
    // confirmed.
    EXPECT_EQ (sent.wait_for (std::chrono::milliseconds (300)), std::future_status::timeout) << "counted before the instance acted";

    auto kept = keptReplies();
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_TRUE (kept[0].isPending());

    kept[0].confirm();
    EXPECT_FALSE (kept[0].isPending());
    // A second confirm must neither answer again nor fail.
    kept[0].confirm();      // once is all it takes; again does nothing

    ASSERT_EQ (sent.wait_for (std::chrono::milliseconds (1000)), std::future_status::ready);
    // send() returns true only after the confirm, well before its deadline.
    EXPECT_TRUE (sent.get());

    // The bytes on the wire, as any launch reads them.
    Client raw (socket);
    raw.write ("OVRA VANDREL/raw\n");
    raw.finish();
    ASSERT_TRUE (waitForDeliveries (2));
    // back() is the raw connection's reply: record keeps replies in delivery order, and the first
    // one is already confirmed.
    keptReplies().back().confirm();
    ASSERT_TRUE (raw.waitUntilClosed (1000));
    // The answer a launch reads: the prefix, then done and a line feed.
    EXPECT_EQ (raw.answer(), "OVRA VANDREL/done\n");
}

namespace
{
    /** What becomes of a reply that is never confirmed; the launch waits with a deadline far off. */
    struct Unanswered
    {
        const char* what;
        bool keepTheReply;
        bool destroyTheListener;
    };

    // With the reply dropped, Answering::never is used, so the reply is destroyed unconfirmed when
    // record returns; with it kept, only destroying the listener ends it.
    const Unanswered unanswered[] {
        { "the reply dropped unconfirmed",                      false,  false },
        { "the reply kept, and the listener destroyed",         true,   true },
        { "the reply dropped, and the listener destroyed",      false,  true },
    };

    void PrintTo (const Unanswered& c, std::ostream* os)   { *os << c.what; }

    class HandOverUnanswered : public HandOver, public ::testing::WithParamInterface<Unanswered> {};
}

TEST_P (HandOverUnanswered, TheLaunchLearnsItAtOnce)
{
    // keepTheReply picks between keeping the reply and letting it go unconfirmed.
    answering = GetParam().keepTheReply ? Answering::later : Answering::never;
    auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    auto sent = std::async (std::launch::async, [] { return ovra::handover::send ("anyone?", Clock::now() + std::chrono::seconds (10)); });
    ASSERT_TRUE (waitForDeliveries (1));

    // Timed from after delivery, so only the time to learn of the missing answer is measured.
    const auto start = Clock::now();

    if (GetParam().destroyTheListener)
        listener.reset();

    ASSERT_EQ (sent.wait_for (std::chrono::milliseconds (1000)), std::future_status::ready) << "still waiting for an answer";
    EXPECT_FALSE (sent.get());
    // Well under the ten-second deadline: the launch learns at once that no answer will come.
    EXPECT_LT (millisecondsSince (start), 500);
}

INSTANTIATE_TEST_SUITE_P (Cases, HandOverUnanswered, ::testing::ValuesIn (unanswered), ovra::test::ByIndex());

TEST_F (HandOver, ALaunchWaitsForTheAnswerNoLongerThanItsDeadline)
{
    answering = Answering::later;
    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    const auto start = Clock::now();
    // The reply is kept and never confirmed, so send() waits out its 400 ms deadline and fails.
    EXPECT_FALSE (ovra::handover::send ("hung", start + std::chrono::milliseconds (400)));
    // 390 rather than 400 leaves a little room for the clocks' granularity.
    EXPECT_GE (millisecondsSince (start), 390);
    EXPECT_LT (millisecondsSince (start), 1000);

    EXPECT_FALSE (ovra::handover::send ("too late", start)) << "a deadline already past sends nothing";
    // Only the first message was delivered; the second, with a deadline already past, was never
    // sent.
    EXPECT_EQ (numberDelivered(), 1u);
}

//==============================================================================
namespace
{
    /** How many times the thread of this name has been switched out so far, for whatever reason;
        -1 when there is no such thread.
    */
    long long switchesOfThread (const juce::String& name)
    {
        // Each of the process's threads has a directory here, whose comm file holds the thread's
        // name.
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            // comm ends with a line feed, hence the trim before comparing.
            if (task.getChildFile ("comm").loadFileAsString().trim() != name)
                continue;

            long long switches = 0;

            // Voluntary and involuntary switches are added together, since either shows that the
            // thread ran.
            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
                    switches += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            return switches;
        }

        return -1;
    }
}

TEST_F (HandOver, TheThreadSleepsWhileNothingHappensAndWakesForAConnection)
{
    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    // A moment to settle into its wait, then a second of nothing.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    const auto before = switchesOfThread ("hand-over");
    ASSERT_GE (before, 0) << "no thread named hand-over";

    std::this_thread::sleep_for (std::chrono::seconds (1));
    // Two switches in a second allow for chance ones; a thread that woke on a timer, say every 100
    // ms, would show about ten.
    EXPECT_LE (switchesOfThread ("hand-over") - before, 2) << "it woke up with nothing to do";

    EXPECT_TRUE (ovra::handover::send ("wake up"));
    // The connection still wakes it, and the line is delivered.
    EXPECT_EQ (deliveredBeforeAFence(), Lines { "wake up" });
}

//==============================================================================
namespace
{
    using ovra::handover::InstanceLock;
    using LockState = InstanceLock::State;

    // lstat() does not follow links, so for a link this gives the link itself and not its target.
    std::optional<struct stat> statusOf (const juce::File& file)
    {
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;

        return info;
    }

    bool isSocket (const juce::File& file)
    {
        const auto info = statusOf (file);
        // A link to a socket does not count, since the status is of the path itself.
        return info.has_value() && S_ISSOCK (info->st_mode);
    }

    void giveToAnotherUser (const juce::File& file)
    {
        // lchown changes a link itself, not its target; 65534 stands for a user other than the
        // test's. Only root may do it.
        EXPECT_EQ (::lchown (file.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    }

    //==============================================================================
    /** Something unfit at the private folder's place, left there by a mistake or by someone else. */
    struct UnfitFolderCase
    {
        const char* what;
        bool needsRoot;

        /** Puts the unfit thing at the folder's place. */
        std::function<void (const juce::File& place)> spoil;
    };

    // needsRoot marks the rows that give something to another user, which only root can do.
    const UnfitFolderCase unfitFolders[] {
        { "open to others", false, [] (const juce::File& place) { makeFolder (place, 0755); } },
        { "open to the group", false, [] (const juce::File& place) { makeFolder (place, 0750); } },
        { "others may pass through", false, [] (const juce::File& place) { makeFolder (place, 0701); } },
        { "a link to a private folder", false, [] (const juce::File& place)
          {
              makeFolder (place.getSiblingFile ("elsewhere"), 0700);
              // createSymbolicLink is called on the target: place becomes a link to elsewhere, a
              // folder that would fit on its own.
              place.getSiblingFile ("elsewhere").createSymbolicLink (place, false);
          } },
        { "a file", false, [] (const juce::File& place) { place.replaceWithText ("not a folder"); } },
        { "another user's folder", true, [] (const juce::File& place)
          {
              makeFolder (place, 0700);
              giveToAnotherUser (place);
          } },
        { "a link to another user's folder", true, [] (const juce::File& place)
          {
              makeFolder (place.getSiblingFile ("theirs"), 0700);
              giveToAnotherUser (place.getSiblingFile ("theirs"));
              place.getSiblingFile ("theirs").createSymbolicLink (place, false);
              // Both the target and the link itself belong to the other user.
              giveToAnotherUser (place);
          } },
    };

    void PrintTo (const UnfitFolderCase& c, std::ostream* os)  { *os << c.what; }

    /** Where the private folder is looked for: in a fit runtime folder, or in /tmp when there is none. */
    enum class Place { runtime, tmp };

    void PrintTo (Place place, std::ostream* os)    { *os << (place == Place::runtime ? "in the runtime folder" : "in /tmp"); }

    class HandOverUnfitFolder : public HandOver, public ::testing::WithParamInterface<std::tuple<UnfitFolderCase, Place>> {};
}

TEST_P (HandOverUnfitFolder, IsRefusedAndLeftAsItIsAndNothingIsMadeThroughIt)
{
    const auto& [c, where] = GetParam();

    if (c.needsRoot && ! isRoot())
        GTEST_SKIP() << "only root can give a folder to another user";

    const SystemStandIns system;
    const ScopedEnvironment runtimeOverride ("XDG_RUNTIME_DIR", where == Place::runtime ? runtime.path().getFullPathName().toRawUTF8() : nullptr);
    const auto folder = PrivateFolder::locate (system.roots());
    // Checks that the folder is expected where the case says before it is spoiled.
    ASSERT_EQ (folder.getParentDirectory(), where == Place::runtime ? runtime.path() : system.temporaryFolder);

    c.spoil (folder);
    // Taken through lstat, so for a link it is the link's own inode, mode and owner.
    const auto before = statusOf (folder);
    const auto socketPlace = ovra::handover::socketFile (system.roots());

    const auto listener = listen (system.roots());
    // Neither the listener nor the lock may take a folder that is unfit.
    EXPECT_FALSE (listener->isListening());
    EXPECT_EQ (InstanceLock (system.roots()).state(), LockState::unavailable);

    // Looked at through the path, links followed: nothing was made where it leads.
    EXPECT_FALSE (socketPlace.exists());
    EXPECT_FALSE (socketPlace.getSiblingFile ("instance").exists());

    // When the thing is there before and after, its inode, mode and owner must be unchanged;
    // otherwise both must agree on whether it exists.
    if (const auto after = statusOf (folder); before.has_value() && after.has_value())
    {
        EXPECT_EQ (after->st_ino, before->st_ino);
        EXPECT_EQ (after->st_mode, before->st_mode);
        EXPECT_EQ (after->st_uid, before->st_uid);
    }
    else
    {
        EXPECT_EQ (after.has_value(), before.has_value());
    }

    // Even with somebody listening there, send() must not hand anything over through such a folder.
    const BoundSocket impostor (socketPlace, 5);
    EXPECT_FALSE (ovra::handover::send ("secret", system.roots()));
    // accept() on this non-blocking socket shows whether send() connected at all; it must not
    // have.
    EXPECT_FALSE (impostor.hasWaitingConnection());
}

// Each unfit thing is tried in the runtime folder and in /tmp.
INSTANTIATE_TEST_SUITE_P (Cases, HandOverUnfitFolder,
                          ::testing::Combine (::testing::ValuesIn (unfitFolders), ::testing::Values (Place::runtime, Place::tmp)),
                          ovra::test::ByIndex());

//==============================================================================
namespace
{
    /** A runtime folder that must not be used (XDG_RUNTIME_DIR as a privileged process started with
        another user's environment finds it, or as a mistake leaves it).
    */
    struct UnfitRuntimeCase
    {
        const char* what;
        bool needsRoot;

        /** Makes the runtime folder in `folders`; returns XDG_RUNTIME_DIR's value and the folder it names. */
        std::function<std::pair<juce::String, juce::File> (const juce::File& folders)> prepare;
    };

    std::pair<juce::String, juce::File> runtimeFolder (const juce::File& folder, mode_t mode)
    {
        makeFolder (folder, mode);
        return { folder.getFullPathName(), folder };
    }

    const UnfitRuntimeCase unfitRuntimes[] {
        { "a relative path to a folder of the user's own", false, [] (const juce::File& folders)
          {
              const auto [path, folder] = runtimeFolder (folders.getChildFile ("runtime"), 0700);
              // The folder itself would fit, but the variable holds only a path relative to the
              // working directory.
              return std::pair { folder.getRelativePathFrom (juce::File::getCurrentWorkingDirectory()), folder };
          } },
        { "another user's folder", true, [] (const juce::File& folders)
          {
              auto result = runtimeFolder (folders.getChildFile ("runtime"), 0700);
              giveToAnotherUser (result.second);
              return result;
          } },
        { "a link to another user's folder", true, [] (const juce::File& folders)
          {
              const auto theirs = runtimeFolder (folders.getChildFile ("theirs"), 0700).second;
              giveToAnotherUser (theirs);
              theirs.createSymbolicLink (folders.getChildFile ("runtime"), false);
              // The variable names the link; the folder returned for the checks is the other
              // user's target, where nothing must be made.
              return std::pair { folders.getChildFile ("runtime").getFullPathName(), theirs };
          } },
        { "open to the group", false, [] (const juce::File& folders) { return runtimeFolder (folders.getChildFile ("runtime"), 0750); } },
        { "others may pass through", false, [] (const juce::File& folders) { return runtimeFolder (folders.getChildFile ("runtime"), 0701); } },
        { "open to all, as /tmp is", false, [] (const juce::File& folders) { return runtimeFolder (folders.getChildFile ("runtime"), 01777); } },
        { "missing", false, [] (const juce::File& folders) { return std::pair { folders.getChildFile ("missing").getFullPathName(), folders.getChildFile ("missing") }; } },
    };

    void PrintTo (const UnfitRuntimeCase& c, std::ostream* os)  { *os << c.what; }

    class HandOverUnfitRuntime : public HandOver, public ::testing::WithParamInterface<UnfitRuntimeCase> {};
}

TEST_P (HandOverUnfitRuntime, IsPassedOverForTheFolderInTmpAndLeftAsItIs)
{
    if (GetParam().needsRoot && ! isRoot())
        GTEST_SKIP() << "only root can give a folder to another user";

    const ovra::test::TempFolder folders;
    const SystemStandIns system;
    const auto [value, unfit] = GetParam().prepare (folders.path());
    const ScopedEnvironment runtimeOverride ("XDG_RUNTIME_DIR", value.toRawUTF8());
    const auto before = statusOf (unfit);

    const auto fallback = system.temporaryFolder.getChildFile ("ovra-vandrel-" + juce::String ((unsigned int) ::geteuid()));
    EXPECT_EQ (ovra::handover::socketFile (system.roots()), fallback.getChildFile ("handover"));

    // The lock, the listener and a launch's hand-over all meet in /tmp's folder.
    const InstanceLock lock (system.roots());
    EXPECT_EQ (lock.state(), LockState::held);
    EXPECT_TRUE (fallback.getChildFile ("instance").existsAsFile());

    auto listener = listen (system.roots());
    ASSERT_TRUE (listener->isListening());
    EXPECT_TRUE (isSocket (fallback.getChildFile ("handover")));
    EXPECT_TRUE (ovra::handover::send ("from tmp", system.roots()));
    EXPECT_TRUE (waitForDeliveries (1));
    listener.reset();

    // Read after the listener is gone, so nothing more can be recorded while it is read.
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0].commandLine, "from tmp");

    // For the link row this looks inside the other user's folder the link leads to.
    EXPECT_EQ (namesIn (unfit), juce::StringArray()) << "nothing made in the unfit folder";

    if (const auto after = statusOf (unfit); before.has_value() && after.has_value())
    {
        EXPECT_EQ (after->st_mode, before->st_mode);
        EXPECT_EQ (after->st_uid, before->st_uid);
    }
    else
    {
        EXPECT_EQ (after.has_value(), before.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, HandOverUnfitRuntime, ::testing::ValuesIn (unfitRuntimes), ovra::test::ByIndex());

//==============================================================================
namespace
{
    /** Something at the system's runtime folder of the user (/run/user/<euid>) that must not be used. */
    using SpoilSystemRuntime = std::function<void (const juce::File& folder)>;

    // The bool marks the rows that need root.
    const Case<std::pair<bool, SpoilSystemRuntime>> unfitSystemRuntimes[] {
        { "missing",                    { false, [] (const juce::File&) {} } },
        { "open to others",             { false, [] (const juce::File& folder) { makeFolder (folder, 0755); } } },
        { "open to the group",          { false, [] (const juce::File& folder) { makeFolder (folder, 0750); } } },
        { "others may pass through",    { false, [] (const juce::File& folder) { makeFolder (folder, 0701); } } },
        { "a file",                     { false, [] (const juce::File& folder) { folder.replaceWithText ("not a folder"); } } },
        { "a link to a private folder", { false, [] (const juce::File& folder)
          {
              makeFolder (folder.getSiblingFile ("elsewhere"), 0700);
              folder.getSiblingFile ("elsewhere").createSymbolicLink (folder, false);
          } } },
        { "another user's folder",      { true, [] (const juce::File& folder)
          {
              makeFolder (folder, 0700);
              giveToAnotherUser (folder);
          } } },
    };

    class HandOverUnfitSystemRuntime : public ::testing::TestWithParam<Case<std::pair<bool, SpoilSystemRuntime>>> {};
}

TEST_P (HandOverUnfitSystemRuntime, IsPassedOverForTheFolderInTmpAndNothingIsMadeInIt)
{
    const auto& [needsRoot, spoil] = GetParam().value;

    if (needsRoot && ! isRoot())
        GTEST_SKIP() << "only root can give a folder to another user";

    const SystemStandIns system;
    // Unset, so the system's runtime folder is the next place looked at, before /tmp.
    const ScopedEnvironment unset ("XDG_RUNTIME_DIR", nullptr);
    spoil (system.userRuntimeFolder());

    // What spoiling left in /run/user, such as the folder a link points to, so only new names
    // count.
    const auto namesBefore = namesIn (system.userRuntimeFolders);
    const auto before = statusOf (system.userRuntimeFolder());
    const auto fallback = system.temporaryFolder.getChildFile ("ovra-vandrel-" + juce::String ((unsigned int) ::geteuid()));

    // The lock is expected in /tmp's folder, having passed over the unfit system folder.
    const InstanceLock lock (system.roots());
    EXPECT_EQ (lock.state(), LockState::held);
    EXPECT_TRUE (fallback.getChildFile ("instance").existsAsFile());

    EXPECT_EQ (namesIn (system.userRuntimeFolders), namesBefore) << "nothing made in /run/user";
    // namesIn lists through a link to its target, so a link row checks where the link leads as
    // well.
    EXPECT_EQ (namesIn (system.userRuntimeFolder()), juce::StringArray()) << "nothing made in what is there, or where it leads";

    if (const auto after = statusOf (system.userRuntimeFolder()); before.has_value() && after.has_value())
    {
        EXPECT_EQ (after->st_mode, before->st_mode);
        EXPECT_EQ (after->st_uid, before->st_uid);
    }
    else
    {
        EXPECT_EQ (after.has_value(), before.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, HandOverUnfitSystemRuntime, ::testing::ValuesIn (unfitSystemRuntimes), ovra::test::ByIndex());

TEST_F (HandOver, ALaunchWithoutTheRuntimeVariableMeetsTheLockAndTheListenerInTheSystemsRuntimeFolder)
{
    const SystemStandIns system;
    makeFolder (system.userRuntimeFolder(), 0700);

    // The session's instance, started with the variable set as a login sets it.
    std::unique_ptr<InstanceLock> lock;
    {
        // The variable is set only in this block; the lock keeps the folder it found after the
        // variable is restored.
        const ScopedEnvironment session ("XDG_RUNTIME_DIR", system.userRuntimeFolder().getFullPathName().toRawUTF8());
        lock = std::make_unique<InstanceLock> (system.roots());
    }

    ASSERT_EQ (lock->state(), LockState::held);
    // The listener joins the lock's folder, as the running instance would.
    const auto listener = listenIn (lock->folder());
    ASSERT_TRUE (listener->isListening());

    // A launch from a place that lacks it: a launcher, cron, `env -i`.
    const ScopedEnvironment unset ("XDG_RUNTIME_DIR", nullptr);
    // A launch without the variable looks in /run/user/<euid> and finds the lock taken there.
    EXPECT_EQ (InstanceLock (system.roots()).state(), LockState::heldElsewhere);
    EXPECT_TRUE (ovra::handover::send ("without the variable", system.roots()));
    EXPECT_TRUE (waitForDeliveries (1));
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0].commandLine, "without the variable");

    // Nothing was made in /tmp, so the launch did not fall back to it.
    EXPECT_EQ (namesIn (system.temporaryFolder), juce::StringArray()) << "nothing made in /tmp";
}

//==============================================================================
namespace
{
    /** What XDG_RUNTIME_DIR holds at start, and whether it is kept. */
    struct RuntimeVariableCase
    {
        const char* what;
        bool needsRoot;
        std::function<std::optional<std::string> (const ovra::test::TempFolder& folders)> prepare;  // nothing: unset
        bool kept;
    };

    std::optional<std::string> pathOf (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    // Only the user's own folder, and a link to it, keep the variable; every other value is
    // expected to be taken out.
    const RuntimeVariableCase runtimeVariables[] {
        { "unset", false, [] (const ovra::test::TempFolder&) { return std::optional<std::string>(); }, false },
        { "the user's own folder", false, [] (const ovra::test::TempFolder& folders)
          {
              makeFolder (folders / "own", 0700);
              return pathOf (folders / "own");
          }, true },
        { "a link to the user's own folder", false, [] (const ovra::test::TempFolder& folders)
          {
              makeFolder (folders / "own", 0700);
              (folders / "own").createSymbolicLink (folders / "link", false);
              return pathOf (folders / "link");
          }, true },
        { "empty", false, [] (const ovra::test::TempFolder&) { return std::optional<std::string> (""); }, false },
        { "a relative path", false, [] (const ovra::test::TempFolder&) { return std::optional<std::string> ("run/user/7"); }, false },
        { "missing", false, [] (const ovra::test::TempFolder& folders) { return pathOf (folders / "missing"); }, false },
        { "open to the group", false, [] (const ovra::test::TempFolder& folders)
          {
              makeFolder (folders / "open", 0750);
              return pathOf (folders / "open");
          }, false },
        { "not UTF-8 text", false, [] (const ovra::test::TempFolder& folders) { return std::optional<std::string> (pathOf (folders.path()).value() + "/\xff"); }, false },
        { "another user's folder", true, [] (const ovra::test::TempFolder& folders)
          {
              makeFolder (folders / "theirs", 0700);
              giveToAnotherUser (folders / "theirs");
              return pathOf (folders / "theirs");
          }, false },
    };

    void PrintTo (const RuntimeVariableCase& c, std::ostream* os)  { *os << c.what; }

    class HandOverRuntimeVariable : public ::testing::TestWithParam<RuntimeVariableCase> {};
}

TEST_P (HandOverRuntimeVariable, IsTakenOutOfTheEnvironmentAtStartWhenItNamesNoFitFolder)
{
    const auto& c = GetParam();

    if (c.needsRoot && ! isRoot())
        GTEST_SKIP() << "only root can give a folder to another user";

    const ovra::test::TempFolder folders;
    const auto value = c.prepare (folders);
    const ScopedEnvironment variable ("XDG_RUNTIME_DIR", value.has_value() ? value->c_str() : nullptr);

    // settleRuntimeVariable acts on the process's environment, which is then read back.
    ovra::handover::settleRuntimeVariable();

    const auto* after = std::getenv ("XDG_RUNTIME_DIR");
    EXPECT_EQ (after != nullptr, c.kept);

    // A kept value must be unchanged: a link's path, for example, is not replaced by its target's.
    if (after != nullptr && value.has_value())
    {
        EXPECT_EQ (std::string (after), *value) << "kept as it was";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, HandOverRuntimeVariable, ::testing::ValuesIn (runtimeVariables), ovra::test::ByIndex());

TEST_F (HandOver, WorksInARuntimeFolderWhosePathIsTooLongForASocketAddress)
{
    // A folder name of 120 bytes makes the socket's path longer than any Unix socket address can
    // hold.
    const auto deep = runtime / juce::String::repeatedString ("d", 120);
    makeFolder (deep, 0700);
    const ScopedEnvironment runtimeOverride ("XDG_RUNTIME_DIR", deep.getFullPathName().toRawUTF8());
    // sun_path holds the path and its terminating zero, so a path of this many bytes cannot be put
    // in an address directly; the listener and send() must still work.
    ASSERT_GE ((size_t) ovra::handover::socketFile().getFullPathName().getNumBytesAsUTF8(), sizeof (sockaddr_un::sun_path));

    const auto listener = listen();
    ASSERT_TRUE (listener->isListening());
    EXPECT_TRUE (isSocket (deep.getChildFile ("ovra-vandrel/handover")));

    EXPECT_TRUE (ovra::handover::send ("deep down"));
    EXPECT_EQ (deliveredBeforeAFence(), Lines { "deep down" });
}

//==============================================================================
namespace
{
    /** What the owner of the runtime folder can do at any moment: move the private folder away and put
        a link to a folder of their choosing in its place.
    */
    struct Swapped
    {
        // real is where the private folder was moved to, decoy the folder the link in its place
        // leads to.
        juce::File real, decoy;
    };

    Swapped swapForALink (const juce::File& folder)
    {
        const Swapped swapped { folder.getSiblingFile ("moved"), folder.getSiblingFile ("decoy") };

        // The real folder keeps its inode and contents under its new name, while its old path
        // becomes free for the link.
        EXPECT_EQ (::rename (folder.getFullPathName().toRawUTF8(), swapped.real.getFullPathName().toRawUTF8()), 0);
        makeFolder (swapped.decoy, 0700);
        // channelFolder's path now leads to the decoy.
        EXPECT_TRUE (swapped.decoy.createSymbolicLink (folder, false));
        return swapped;
    }
}

TEST_F (HandOver, AFolderSwappedForALinkAfterTheLockWasTakenStillGetsTheSocketAndNothingGoesThroughTheLink)
{
    const InstanceLock lock;
    ASSERT_EQ (lock.state(), LockState::held);

    // The window takes a while to come up between the lock and the listener: time enough for a swap.
    const auto swapped = swapForALink (channelFolder);
    // A plain file in the decoy where the socket would go.
    ASSERT_TRUE ((swapped.decoy.getChildFile ("handover")).replaceWithText ("the decoy's"));

    auto listener = listenIn (lock.folder());
    ASSERT_TRUE (listener->isListening());
    // The socket is made in the folder the lock opened, which now lives under the moved name.
    EXPECT_TRUE (isSocket (swapped.real.getChildFile ("handover"))) << "made beside the lock";
    EXPECT_EQ ((swapped.decoy.getChildFile ("handover")).loadFileAsString(), "the decoy's") << "neither removed nor replaced through the link";

    // The launch would reach the decoy's plain file through the link, so it must fail instead.
    EXPECT_FALSE (ovra::handover::send ("through the link")) << "a launch does not follow the link either";

    listener.reset();
    // lstat, since the socket file is to be gone itself, not just unreachable.
    EXPECT_FALSE (statusOf (swapped.real.getChildFile ("handover")).has_value()) << "removed from the lock's folder";
    EXPECT_EQ (namesIn (swapped.decoy), juce::StringArray { "handover" });
    EXPECT_EQ ((swapped.decoy.getChildFile ("handover")).loadFileAsString(), "the decoy's");
}

TEST_F (HandOver, AListenerWhoseFolderWasSwappedForALinkRemovesItsOwnSocketFileAndNoOther)
{
    auto listener = listen();
    ASSERT_TRUE (listener->isListening());

    const auto swapped = swapForALink (channelFolder);
    // A socket bound and closed at once, so a socket file stays behind the link.
    BoundSocket { swapped.decoy.getChildFile ("handover"), std::nullopt };
    ASSERT_TRUE (isSocket (swapped.decoy.getChildFile ("handover")));

    listener.reset();
    EXPECT_FALSE (statusOf (swapped.real.getChildFile ("handover")).has_value()) << "its own file is gone";
    // Removing its own socket must not remove the one now found at the old path.
    EXPECT_TRUE (isSocket (swapped.decoy.getChildFile ("handover"))) << "the one behind the link stays";
}

//==============================================================================
namespace
{
    /** The lock's place for the runtime folder the fixture sets. */
    juce::File lockFile()
    {
        // The lock file sits beside the socket, in the same private folder.
        return ovra::handover::socketFile().getSiblingFile ("instance");
    }

    /** What the lock says when its file in the fixture's folder fails with this error. */
    juce::String lockFileRefusal (int error)
    {
        // The whole text the lock is expected to give, ending with the system's message for the
        // error.
        return "the lock file " + lockFile().getFullPathName() + " cannot be made or locked: " + juce::String (std::strerror (error));
    }
}

TEST_F (HandOver, TheFolderTheLockFileAndTheSocketThatALaunchMakesAreTheUsersToWriteInWhateverTheUmask)
{
    // 0222 takes away every write bit, 0777 every bit at all.
    for (const mode_t umask : { 0222, 0777 })
    {
        SCOPED_TRACE ("umask " + juce::String::formatted ("%04o", (unsigned int) umask));
        // Each round starts with no folder; the previous one deleted it.
        ASSERT_FALSE (channelFolder.exists());

        // Under such a umask the first start used to make a folder (0500) and a lock file (0400) that
        // the user's next launch could not lock, while the folder still looked private; and a socket
        // (0555) that no launch but root's could connect to, which needs the right to write it.
        const auto previous = ::umask (umask);
        auto lock = std::make_unique<InstanceLock>();
        std::unique_ptr<Listener> listener;

        // The listener is made only if the lock was had, as a starting instance would.
        if (lock->state() == LockState::held)
            listener = std::make_unique<Listener> (lock->folder(), [] (const juce::String&, Reply reply) { reply.confirm(); });

        ::umask (previous);

        EXPECT_EQ (lock->state(), LockState::held);

        const auto folder = statusOf (channelFolder), file = statusOf (lockFile()), socketFile = statusOf (socket);
        ASSERT_TRUE (folder.has_value() && file.has_value() && socketFile.has_value());
        // Exact modes whatever the umask: the folder 0700, the lock file and the socket 0600.
        EXPECT_EQ (folder->st_mode & 07777, 0700u);
        EXPECT_EQ (file->st_mode & 07777, 0600u);
        EXPECT_EQ (socketFile->st_mode & 07777, 0600u);
        EXPECT_TRUE (ovra::handover::send ("again"));

        // The listener goes first, then the lock, and then the folder is deleted for the next
        // umask.
        listener.reset();
        lock.reset();
        ASSERT_TRUE (channelFolder.deleteRecursively());
    }
}

TEST_F (HandOver, AFolderThatIsThereAlreadyIsNeverChanged)
{
    // The folder fits, being the user's and closed to others, but is not writable by its owner.
    makeFolder (channelFolder, 0500);

    // With a umask of 0, a mode the lock chose would be left as it is, so any change to the folder
    // would show.
    const auto previous = ::umask (0);
    const InstanceLock lock;
    ::umask (previous);

    const auto folder = statusOf (channelFolder);
    ASSERT_TRUE (folder.has_value());
    // The lock must leave an existing folder's mode alone, even though that leaves it without a
    // lock file.
    EXPECT_EQ (folder->st_mode & 07777, 0500u);

    // Root may write in it all the same; anyone else is told why there is no lock.
    if (! isRoot())
    {
        EXPECT_EQ (lock.whyUnavailable(), lockFileRefusal (EACCES));
    }
}

namespace
{
    /** A private folder where no lock can be had, and the system's error that says why (0: the folder itself is unfit). */
    struct RefusedLockCase
    {
        const char* what;
        std::function<void (const juce::File& folder)> spoil;
        int error;
    };

    // Error 0 marks the rows where the folder itself is unfit; the others give the error the lock
    // file is expected to fail with.
    const RefusedLockCase refusedLocks[] {
        { "the folder open to others", [] (const juce::File& folder) { makeFolder (folder, 0755); }, 0 },
        { "a link in the folder's place", [] (const juce::File& folder)
          {
              makeFolder (folder.getSiblingFile ("elsewhere"), 0700);
              folder.getSiblingFile ("elsewhere").createSymbolicLink (folder, false);
          }, 0 },
        { "a folder in the lock file's place", [] (const juce::File& folder)
          {
              makeFolder (folder, 0700);
              makeFolder (folder.getChildFile ("instance"), 0700);
          }, EISDIR },
        { "a link in the lock file's place", [] (const juce::File& folder)
          {
              makeFolder (folder, 0700);
              folder.getChildFile ("elsewhere").replaceWithText ("");
              // The link's target is an ordinary file that exists, so the lock meets a link to a
              // real file in the lock file's place and is expected to report ELOOP rather than
              // follow it.
              folder.getChildFile ("elsewhere").createSymbolicLink (folder.getChildFile ("instance"), false);
          }, ELOOP },
    };

    void PrintTo (const RefusedLockCase& c, std::ostream* os)  { *os << c.what; }

    class HandOverRefusedLock : public HandOver, public ::testing::WithParamInterface<RefusedLockCase> {};
}

TEST_P (HandOverRefusedLock, SaysWhyNoLockCanBeHad)
{
    GetParam().spoil (channelFolder);

    const InstanceLock lock;
    ASSERT_EQ (lock.state(), LockState::unavailable);

    // An unfit folder gets its own message, naming the folder; a failing lock file gets
    // lockFileRefusal.
    if (GetParam().error == 0)
        EXPECT_EQ (lock.whyUnavailable(), "no lock can be had in " + channelFolder.getFullPathName() + " (it must be a folder of this user's, closed to others)");
    else
        EXPECT_EQ (lock.whyUnavailable(), lockFileRefusal (GetParam().error));
}

INSTANTIATE_TEST_SUITE_P (Cases, HandOverRefusedLock, ::testing::ValuesIn (refusedLocks), ovra::test::ByIndex());

TEST_F (HandOver, TheInstanceLockIsHeldByOneAtATimeAndFreeAgainWhenLetGo)
{
    auto first = std::make_unique<InstanceLock>();
    EXPECT_EQ (first->state(), LockState::held);
    EXPECT_TRUE (lockFile().existsAsFile());

    {
        InstanceLock second;
        // A second lock in the same process is expected to see the first as held elsewhere.
        EXPECT_EQ (second.state(), LockState::heldElsewhere);
    }

    // The second one going, having held nothing, lets nothing go.
    EXPECT_EQ (InstanceLock().state(), LockState::heldElsewhere);

    first.reset();
    EXPECT_TRUE (lockFile().existsAsFile()) << "the file stays; only the lock goes";
    // Only letting go of the first lock frees it.
    EXPECT_EQ (InstanceLock().state(), LockState::held);
}

TEST_F (HandOver, TheInstanceLockOfAKilledProcessIsFreeAtOnce)
{
    makeChannelFolder();

    // Everything the child needs is made before fork(): the child of a threaded process may only make
    // system calls.
    const auto path = lockFile().getFullPathName().toStdString();
    // The child writes a byte once it holds the lock, so the parent knows when to look.
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);

    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // Opens the same lock file the lock uses, creating it if needed.
        const auto fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0600);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;

        // F_OFD_SETLK takes an open-file-description lock without waiting; the zeroed struct has a
        // length of 0, which covers the whole file, and the pid of 0 these locks need.
        if (fd < 0 || ::fcntl (fd, F_OFD_SETLK, &lock) != 0)
            ::_exit (2);

        const char byte = 1;

        if (::write (ready[1], &byte, 1) != 1)
            ::_exit (3);

        ::pause();
        ::_exit (0);
    }

    ::close (ready[1]);
    char byte = 0;
    pollfd entry { ready[0], POLLIN, 0 };
    const auto locked = ::poll (&entry, 1, 5000) == 1 && ::read (ready[0], &byte, 1) == 1;
    ::close (ready[0]);

    // Read while the child still holds the lock; the asserts come only after the child is killed
    // and reaped, so it never outlives a failed check.
    const auto stateWhileTheChildHoldsIt = InstanceLock().state();

    ::kill (child, SIGKILL);
    int status = 0;
    ::waitpid (child, &status, 0);
    ASSERT_TRUE (locked) << "the child could not take the lock";
    EXPECT_EQ (stateWhileTheChildHoldsIt, LockState::heldElsewhere);

    // Free at once for a new lock, with no stale lock file to clear.
    EXPECT_EQ (InstanceLock().state(), LockState::held);
}

TEST_F (HandOver, TheInstanceLockIsNotTakenInAFolderOthersCanReach)
{
    makeFolder (channelFolder, 0755);

    // The folder is open to others, so the lock is unavailable and no lock file is made in it.
    EXPECT_EQ (InstanceLock().state(), LockState::unavailable);
    EXPECT_FALSE (lockFile().exists());

    struct stat info {};
    ASSERT_EQ (::lstat (channelFolder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0755u) << "left as it is";
}
