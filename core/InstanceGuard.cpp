/*
 * Tells the first running copy of the game from later ones and carries two-word settings messages
 * from later copies to the first. InstanceGuard's constructor asks the channel for an exclusive
 * flock on a lock file in a per-user runtime folder. The copy that gets the lock binds a
 * non-blocking Unix stream socket beside it; a copy that does not get it counts as a later one. A
 * later copy's IsFirst sends a come-to-front message over a fresh connection. The first copy calls
 * Poll to drain the waiting connections and hand each message to the application.
 */
#include "core/InstanceGuard.h"

#include "core/Application.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>


namespace vorn2 {

// The transport between copies: a lock file held by the running copy and a
// socket it listens on, both in a folder only the user can enter; messages
// from other users are dropped.
class InstanceChannel {
public:
    InstanceChannel() { folder = RuntimeFolder(); }
    ~InstanceChannel()
    {
        // Only the copy that listened removes the socket path, so a later copy exiting leaves the
        // first copy's socket in place.
        if (listener >= 0) {
            close(listener);
            unlink(SocketPath().c_str());
        }
        if (lockFile >= 0)
            close(lockFile);
    }

    // True when this copy is the first: it then holds the lock and listens.
    bool TakeLock()
    {
        // Without a usable folder every copy counts as first, so a bad runtime folder never stops
        // start-up.
        if (folder.empty())
            return true;
        lockFile = open((folder + "/Ve_Zeradi2.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFile < 0)
            return true;
        // Only EWOULDBLOCK, meaning another copy holds the lock, makes this copy a later one; any
        // other flock error still counts as first. The lock lasts until lockFile is closed.
        if (flock(lockFile, LOCK_EX | LOCK_NB) != 0)
            return errno != EWOULDBLOCK;
        // A failed Listen is silent: this copy still counts as first, but no messages reach it.
        Listen();
        return true;
    }

    bool Send(uint32_t kind, uint32_t value)
    {
        int connection = Connect();
        if (connection < 0)
            return false;
        uint32_t message[2] = {kind, value};
        // A short write counts as not sent; a failed Connect (no listener) already returned false
        // above.
        bool sent = write(connection, message, sizeof message) == static_cast<ssize_t>(sizeof message);
        close(connection);
        return sent;
    }

    bool Receive(uint32_t& kind, uint32_t& value)
    {
        // The listener is non-blocking, so accept4 fails once no connection waits, which ends the
        // drain. A connection from another user or with a short message is closed and the next one
        // is tried.
        while (listener >= 0) {
            int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return false;
            bool taken = ReadMessage(connection, kind, value);
            close(connection);
            if (taken)
                return true;
        }
        return false;
    }

private:
    static std::string RuntimeFolder()
    {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::string base = runtime && *runtime ? runtime : "/tmp";
        std::string path = base + "/vorn2-" + std::to_string(getuid());
        // The mkdir result is ignored because lstat below checks whatever is there; lstat does not
        // follow a symlink, so a link in place of the folder is rejected.
        mkdir(path.c_str(), 0700);
        struct stat info {};
        // Only a folder of our own that nobody else can enter is trusted.
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
            (info.st_mode & 077) != 0)
            return {};
        return path;
    }

    std::string SocketPath() const { return folder + "/Ve_Zeradi2_Wnd"; }

    bool FillAddress(sockaddr_un& address) const
    {
        std::string path = SocketPath();
        // sun_path also needs room for the terminating zero, so a path exactly as long as the
        // field is refused.
        if (path.size() >= sizeof address.sun_path)
            return false;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        return true;
    }

    void Listen()
    {
        sockaddr_un address{};
        if (!FillAddress(address))
            return;
        // Removes a socket left behind by a copy that ended without cleanup; only the lock holder
        // gets here.
        unlink(address.sun_path);
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener < 0)
            return;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0) {
            close(listener);
            listener = -1;
        }
    }

    int Connect() const
    {
        sockaddr_un address{};
        if (folder.empty() || !FillAddress(address))
            return -1;
        int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connection < 0)
            return -1;
        if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(connection);
            return -1;
        }
        return connection;
    }

    static bool ReadMessage(int connection, uint32_t& kind, uint32_t& value)
    {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid())
            return false;
        // The sender writes its 8 bytes at once; wait briefly for them.
        pollfd waiting{connection, POLLIN, 0};
        // A peer that connects but sends nothing within 100 ms is dropped.
        if (poll(&waiting, 1, 100) <= 0)
            return false;
        uint32_t message[2] = {};
        if (recv(connection, message, sizeof message, MSG_WAITALL) != static_cast<ssize_t>(sizeof message))
            return false;
        kind = message[0];
        value = message[1];
        return true;
    }

    std::string folder;
    int lockFile = -1;
    int listener = -1;
};

BroadcastMessage::BroadcastMessage() : channel(std::make_unique<InstanceChannel>()) {}

BroadcastMessage::~BroadcastMessage() = default;

bool BroadcastMessage::Broadcast(uint32_t kind, uint32_t value)
{
    return channel->Send(kind, value);
}

InstanceGuard::InstanceGuard()
{
    // The lock is taken once, at construction, and kept for the guard's lifetime.
    isFirst = channel->TakeLock();
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::IsFirst()
{
    if (isFirst)
        return true;
    // The send result is not checked: a later copy answers false even when no first copy listens.
    Broadcast(SettingsComeToFront, 1);
    return false;
}

void InstanceGuard::Poll()
{
    uint32_t kind = 0;
    uint32_t value = 0;
    // Each call handles every message waiting at that moment.
    while (channel->Receive(kind, value))
        HandleMessage(kind, value);
}

bool InstanceGuard::HandleMessage(uint32_t kind, uint32_t value)
{
    Application* app = GetApplication();
    // A message arriving before the application is initialised is reported handled and dropped.
    if (!app || !app->IsInitialised())
        return true;
    return app->HandleSettingsMessage(kind, value);
}

} // namespace vorn2
