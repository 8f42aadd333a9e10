/*
 * Exercises the single-instance machinery: a file lock that a second holder cannot take until the
 * first releases it, and a name derived from the game folder so that every spelling of one folder
 * yields the same name. It also tests the checks on peer credentials and on private folders, and a
 * local socket channel that carries settings messages to a receiver that acknowledges each one.
 * Senders block until acknowledged, so the channel tests send on one thread while the receiver is
 * polled on another. The last fixture runs the built settings tool as a child process against a
 * receiver on its game folder.
 */
#include "platform/instance/Instance.h"

#include "platform/DataPath.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vorn2 {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tests::TempFolder;

// Upper bound on any PollUntil wait, so a test that never gets its messages fails instead of
// hanging.
constexpr auto PollLimit = std::chrono::seconds(5);

// Polls until `wanted` messages arrived or `done` says to stop.
template <typename Done>
std::vector<SettingsMessage> PollUntil(SettingsReceiver& receiver, size_t wanted, Done done)
{
    std::vector<SettingsMessage> received;
    Clock::time_point start = Clock::now();
    // The loop ends on the wanted count, when done returns true, or after PollLimit; the caller
    // gets whatever arrived, which may be fewer than wanted. done is checked before each poll.
    while (received.size() < wanted && !done() && Clock::now() - start < PollLimit) {
        receiver.Poll([&](const SettingsMessage& message) { received.push_back(message); });
        // The 1 ms sleep keeps the loop from spinning while nothing has been sent yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return received;
}

// Keeps an environment variable set for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name(name)
    {
        // The old value is copied because the pointer getenv returns may be overwritten by the
        // setenv below.
        if (const char* old = std::getenv(name))
            previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        // Puts back the earlier value, or removes the variable when there was none.
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Kept as given, so the name must outlive the object; the tests pass string literals.
    const char* name;
    std::optional<std::string> previous;
};

TEST(InstanceLock, SecondLockFailsUntilTheFirstIsReleased)
{
    TempFolder runtime;
    TempFolder game;
    InstancePaths paths = InstancePathsIn(runtime.Path(), game.Path());

    InstanceLock first;
    ASSERT_EQ(first.Acquire(paths.lockFile), InstanceLock::Outcome::Acquired);
    InstanceLock second;
    // A second lock on the same file reports HeldByAnother, not Failed, and the object does not
    // hold the lock.
    EXPECT_EQ(second.Acquire(paths.lockFile), InstanceLock::Outcome::HeldByAnother);
    EXPECT_FALSE(second.Held());

    first.Release();
    // Release frees the file for another holder in the same process.
    EXPECT_EQ(second.Acquire(paths.lockFile), InstanceLock::Outcome::Acquired);
    EXPECT_TRUE(second.Held());
}

TEST(InstanceLock, AnErrorIsNotAnotherCopy)
{
    TempFolder runtime;
    InstanceLock lock;
    // A missing parent folder is reported as Failed, an outcome kept apart from HeldByAnother.
    EXPECT_EQ(lock.Acquire(runtime.Path() / "missing" / "x.lock"), InstanceLock::Outcome::Failed);
    // A lock path that is a link is not followed.
    fs::create_symlink(runtime.Path() / "target.lock", runtime.Path() / "link.lock");
    // The link points at a file that does not exist; the acquire fails, and the check below shows
    // that the target was not created through the link.
    EXPECT_EQ(lock.Acquire(runtime.Path() / "link.lock"), InstanceLock::Outcome::Failed);
    EXPECT_FALSE(fs::exists(runtime.Path() / "target.lock"));
}

TEST(InstanceName, SpellingsOfOneFolderMeetAndOtherFoldersDiffer)
{
    TempFolder root;
    fs::create_directories(root.Path() / "game" / "sub");
    fs::create_directories(root.Path() / "other");
    fs::create_directory_symlink(root.Path() / "game", root.Path() / "link");
    const fs::path game = root.Path() / "game";
    const std::string name = InstanceName(game);

    // rfind at position 0 matches only a prefix, so this checks that the name starts with the
    // fixed prefix.
    EXPECT_EQ(name.rfind("Ve_Zeradi2-", 0), 0u) << name;
    struct Case {
        fs::path folder;
        bool same;
    };
    // A trailing separator, a '.', a 'sub/..' detour and a directory symlink all name the game
    // folder; 'other' and the nonexistent 'game2' are different folders.
    const Case cases[] = {
        {game / "", true},
        {game / ".", true},
        {game / "sub" / "..", true},
        {root.Path() / "link", true},
        {root.Path() / "other", false},
        {root.Path() / "game2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstanceName(c.folder) == name, c.same) << c.folder;

    // Different folders lock independently.
    TempFolder runtime;
    InstanceLock gameLock, otherLock;
    // Lock files derived from different folders do not collide, so both acquires succeed together.
    EXPECT_EQ(gameLock.Acquire(InstancePathsIn(runtime.Path(), game).lockFile), InstanceLock::Outcome::Acquired);
    EXPECT_EQ(otherLock.Acquire(InstancePathsIn(runtime.Path(), root.Path() / "other").lockFile),
              InstanceLock::Outcome::Acquired);
}

TEST(PeerCheck, OnlyTheSameUserIsAccepted)
{
    struct Case {
        uid_t peer;
        uid_t self;
        bool accepted;
    };
    const Case cases[] = {
        {1000, 1000, true},
        {1001, 1000, false},
        {0, 1000, false},
        {1000, 0, false},
        {0, 0, true},
    };
    // Acceptance turns only on the user ids being equal. Root is not exempt, either as the peer or
    // as self. The case 1001 to 1000 shows that a matching group id, set from self here, is not
    // enough.
    for (const Case& c : cases) {
        ucred peer{};
        peer.pid = 1234;
        peer.uid = c.peer;
        peer.gid = c.self;
        EXPECT_EQ(AcceptsPeer(peer, c.self), c.accepted) << c.peer << " to " << c.self;
    }
}

TEST(PrivateFolder, OnlyOurOwnClosedFolderIsAccepted)
{
    struct Case {
        uid_t owner;
        mode_t mode;
        bool accepted;
    };
    const Case cases[] = {
        {1000, S_IFDIR | 0700, true},
        {1000, S_IFDIR | 0500, true},
        {1000, S_IFDIR | 0750, false},
        {1000, S_IFDIR | 0710, false},
        {1000, S_IFDIR | 0701, false},
        {1000, S_IFDIR | 0777, false},
        {1001, S_IFDIR | 0700, false},
        {0, S_IFDIR | 0700, false},
        {1000, S_IFLNK | 0700, false},
        {1000, S_IFREG | 0600, false},
    };
    // A folder passes only when it is a directory owned by the given uid with no group or other
    // permission bits. The 0500 case shows that owner write is not required, and a link or a
    // regular file fails whatever its bits.
    for (const Case& c : cases)
        EXPECT_EQ(IsPrivateFolder(c.owner, c.mode, 1000), c.accepted) << std::oct << c.mode << " of " << c.owner;
}

TEST(PrivateFolder, RealFoldersAreCreatedPrivateAndOpenOnesRefused)
{
    TempFolder root;
    const fs::path created = root.Path() / "runtime";
    // With the create flag set, the missing folder is made with mode 0700, and lstat confirms it
    // is a real folder and not a link.
    ASSERT_TRUE(PreparePrivateFolder(created, true));
    struct stat status{};
    ASSERT_EQ(lstat(created.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(PreparePrivateFolder(created, true)) << "an existing private folder is kept";

    // Without the create flag, a missing folder is a failure.
    EXPECT_FALSE(PreparePrivateFolder(root.Path() / "absent", false));

    const fs::path open = root.Path() / "open";
    fs::create_directory(open);
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    // An existing folder with group or other bits set is refused.
    EXPECT_FALSE(PreparePrivateFolder(open, true));

    fs::create_directory_symlink(created, root.Path() / "link");
    // A symlink to a private folder is refused as well.
    EXPECT_FALSE(PreparePrivateFolder(root.Path() / "link", true));

    // An open runtime folder from the environment gives no folder at all.
    ScopedEnvironment environment("XDG_RUNTIME_DIR", open.string());
    // RuntimeFolder refuses the open folder named in XDG_RUNTIME_DIR, so no instance paths are
    // found and a message to the game fails; the variable is restored when the test ends.
    EXPECT_TRUE(RuntimeFolder().empty());
    InstancePaths paths;
    EXPECT_FALSE(FindInstancePaths(root.Path(), paths));
    EXPECT_FALSE(SendSettingsMessage(SettingsKind::BringToFront, 1));
}

class SettingsChannelTest : public ::testing::Test {
protected:
    // Each test gets its own socket path inside a fresh runtime folder.
    fs::path SocketFile() const { return runtime.Path() / "game.sock"; }

    TempFolder runtime;
};

TEST_F(SettingsChannelTest, MessagesRoundTripAndEachSenderIsAcknowledged)
{
    SettingsReceiver receiver;
    ASSERT_TRUE(receiver.Open(SocketFile()));

    // Includes an all-ones kind and value, plus a float and a negative int packed into the value,
    // to show that every bit survives the trip.
    const std::vector<SettingsMessage> sent = {
        {SettingsKind::BringToFront, 1},
        {SettingsKind::CameraScale, SettingsValueFromFloat(1.5f)},
        {SettingsKind::MusicVolume, SettingsValueFromInt(-500)},
        {0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    std::vector<bool> acknowledged(sent.size());
    // Each send waits for its acknowledgement, so sending runs on its own thread while this one
    // polls; acknowledged is written only there and read after join.
    std::thread sender([&] {
        for (size_t i = 0; i < sent.size(); ++i)
            acknowledged[i] = SendSettingsMessageTo(SocketFile(), sent[i]);
    });
    // done never stops the loop, so polling ends on the count or on the time limit.
    std::vector<SettingsMessage> received = PollUntil(receiver, sent.size(), [] { return false; });
    sender.join();

    ASSERT_EQ(received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(received[i].kind, sent[i].kind) << i;
        EXPECT_EQ(received[i].value, sent[i].value) << i;
        EXPECT_TRUE(acknowledged[i]) << i;
    }
    // The packed values decode back to the originals.
    EXPECT_EQ(SettingsValueAsFloat(received[1].value), 1.5f);
    EXPECT_EQ(SettingsValueAsInt(received[2].value), -500);
}

TEST_F(SettingsChannelTest, MalformedMessagesAreDroppedUnanswered)
{
    SettingsReceiver receiver;
    ASSERT_TRUE(receiver.Open(SocketFile()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, SocketFile().c_str());

    // Each of these lengths is treated as malformed; length 0 is sent as a half-close with no
    // data.
    for (size_t length : {size_t{0}, size_t{4}, size_t{12}}) {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        char bytes[12] = {1};
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        if (length > 0)
            ASSERT_EQ(send(fd, bytes, length, MSG_NOSIGNAL), static_cast<ssize_t>(length));
        else
            shutdown(fd, SHUT_WR);
        int handled = 0;
        // Up to 100 polls give the receiver time to read the packet and drop it; any handled
        // message fails the case.
        for (int i = 0; i < 100 && handled == 0; ++i)
            handled += receiver.Poll([](const SettingsMessage&) {});
        EXPECT_EQ(handled, 0) << length;
        char reply[8];
        timeval limit{0, 200000};
        // The 200 ms receive timeout makes a receiver that never answers show up as -1 instead of
        // blocking; 0 means it closed the connection without writing a reply.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        EXPECT_EQ(recv(fd, reply, sizeof(reply), 0), 0) << "closed without an acknowledgement, length " << length;
        close(fd);
    }
}

TEST_F(SettingsChannelTest, SendersWithoutAnAnsweringReceiverFailQuickly)
{
    // A socket file left by a copy that ended without removing it.
    {
        // Binding creates the socket file, and closing without unlinking leaves a file that no one
        // listens on.
        int stale = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (runtime.Path() / "stale.sock").c_str());
        ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        close(stale);
    }
    // Opened but never polled, so a sender connects and then waits for a reply that never comes.
    SettingsReceiver silent;
    ASSERT_TRUE(silent.Open(runtime.Path() / "silent.sock"));

    struct Case {
        const char* name;
        fs::path socketFile;
        int timeoutMs;
    };
    // Every case must fail. The unpolled case uses a 50 ms timeout to keep the bound below short,
    // and the 120-character name does not fit in sun_path.
    const Case cases[] = {
        {"no socket", runtime.Path() / "absent.sock", SettingsReplyTimeoutMs},
        {"stale socket", runtime.Path() / "stale.sock", SettingsReplyTimeoutMs},
        {"not polled", runtime.Path() / "silent.sock", 50},
        {"path too long", runtime.Path() / std::string(120, 'x'), SettingsReplyTimeoutMs},
    };
    for (const Case& c : cases) {
        Clock::time_point start = Clock::now();
        EXPECT_FALSE(SendSettingsMessageTo(c.socketFile, {SettingsKind::BringToFront, 1}, c.timeoutMs)) << c.name;
        // Failing quickly means within the case's timeout plus 500 ms.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(c.timeoutMs + 500)) << c.name;
    }

    // The stale socket is replaced by a receiver that answers.
    SettingsReceiver receiver;
    // Open succeeds over the stale socket file, replacing the leftover socket.
    ASSERT_TRUE(receiver.Open(runtime.Path() / "stale.sock"));
    bool acknowledged = false;
    std::thread sender([&] { acknowledged = SendSettingsMessageTo(runtime.Path() / "stale.sock", {7, 2}); });
    EXPECT_EQ(PollUntil(receiver, 1, [] { return false; }).size(), 1u);
    sender.join();
    EXPECT_TRUE(acknowledged);
}

TEST_F(SettingsChannelTest, OpenLeavesOtherFilesAloneAndCloseRemovesItsSocket)
{
    const fs::path file = runtime.Write("game.sock", "data");
    SettingsReceiver receiver;
    // Open refuses a path held by a regular file and leaves that file in place.
    EXPECT_FALSE(receiver.Open(file));
    EXPECT_TRUE(fs::is_regular_file(file));

    fs::remove(file);
    ASSERT_TRUE(receiver.Open(file));
    EXPECT_TRUE(fs::is_socket(file));
    receiver.Close();
    // Close unlinks the socket file it created, and later sends to that path fail.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(SendSettingsMessageTo(file, {1, 1}));
}

// The settings tool, run as its own process against a receiver on the game
// folder it is given.
class SettingsToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // VORN2_BINARY_DIR is a build-time path; the tool tests are skipped when the binary is
        // absent.
        tool = fs::path(VORN2_BINARY_DIR) / "tools" / "settings" / "vorn2-settings";
        if (!fs::exists(tool))
            GTEST_SKIP() << "vorn2-settings is not built";
        // The receiver opens paths.socketFile, the socket the tool is expected to reach for this
        // game folder under this runtime folder.
        paths = InstancePathsIn(runtime.Path(), game.Path());
    }

    // Runs the tool while polling the receiver; returns its exit status.
    int Run(std::vector<std::string> arguments, SettingsReceiver& receiver, std::vector<SettingsMessage>& received)
    {
        // Every run names the tool as argv[0] and points it at the test's game folder.
        arguments.insert(arguments.begin(), {tool.string(), "--game", game.Path().string()});
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::string runtimeVariable = "XDG_RUNTIME_DIR=" + runtime.Path().string();
        // The child's environment holds only XDG_RUNTIME_DIR, so its runtime folder is this test's
        // folder.
        std::vector<char*> envp = {runtimeVariable.data(), nullptr};

        // The usage text and refusals go nowhere.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        bool exited = false;
        // Polling continues while the tool runs, because the tool waits for an acknowledgement
        // before it exits. Asking for 2 lets an unexpected second message be caught. done reaps
        // the child with WNOHANG and ends polling once it has exited.
        received = PollUntil(receiver, 2, [&] {
            exited = waitpid(child, &status, WNOHANG) == child;
            return exited;
        });
        if (!exited)
            waitpid(child, &status, 0);
        // A failed spawn and an exit by signal both read as -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path tool;
    TempFolder runtime;
    TempFolder game;
    InstancePaths paths;
};

TEST_F(SettingsToolTest, SendsEachFormAsTheGameReadsIt)
{
    SettingsReceiver receiver;
    ASSERT_TRUE(receiver.Open(paths.socketFile));
    struct Case {
        std::vector<std::string> arguments;
        SettingsMessage expected;
    };
    // The named forms map to fixed kinds: scale 3 and adjust 8 carry floats, bgm 5 and sound 6
    // carry ints, and skin 7 and front 1 carry the number as given. A numeric kind takes that
    // kind's form, so 3 with 2 packs the float 2.0, and 9 with -1 becomes 0xFFFFFFFF.
    const Case cases[] = {
        {{"scale", "1.5"}, {3, SettingsValueFromFloat(1.5f)}},
        {{"bgm", "-500"}, {5, SettingsValueFromInt(-500)}},
        {{"sound", "-300"}, {6, SettingsValueFromInt(-300)}},
        {{"skin", "1"}, {7, 1}},
        {{"adjust", "0.5"}, {8, SettingsValueFromFloat(0.5f)}},
        {{"front", "1"}, {1, 1}},
        {{"3", "2"}, {3, SettingsValueFromFloat(2.0f)}},
        {{"9", "-1"}, {9, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        std::vector<SettingsMessage> received;
        EXPECT_EQ(Run(c.arguments, receiver, received), 0) << c.arguments[0];
        // Exactly one message per run, even though the poll asks for two.
        ASSERT_EQ(received.size(), 1u) << c.arguments[0];
        EXPECT_EQ(received[0].kind, c.expected.kind) << c.arguments[0];
        EXPECT_EQ(received[0].value, c.expected.value) << c.arguments[0];
    }
}

TEST_F(SettingsToolTest, RefusesBadArgumentsAndFailsWithoutAGame)
{
    SettingsReceiver receiver;
    ASSERT_TRUE(receiver.Open(paths.socketFile));
    // Refused here: no arguments, a missing value, a non-number, a fraction or an out-of-range
    // number for an int kind, an unknown name, a negative kind, and an extra argument.
    const std::vector<std::string> refused[] = {
        {}, {"scale"}, {"scale", "abc"}, {"bgm", "1.5"}, {"bgm", "99999999999"}, {"volume", "3"}, {"-1", "3"},
        {"skin", "1", "2"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        std::vector<SettingsMessage> received;
        EXPECT_NE(Run(arguments, receiver, received), 0) << (arguments.empty() ? "" : arguments[0]);
        // A refused command sends nothing.
        EXPECT_TRUE(received.empty());
    }

    receiver.Close();
    std::vector<SettingsMessage> received;
    // With the receiver closed, a valid command cannot be delivered and the tool exits non-zero.
    EXPECT_NE(Run({"skin", "1"}, receiver, received), 0);
}

} // namespace
} // namespace vorn2
