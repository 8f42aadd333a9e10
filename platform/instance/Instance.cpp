/*
 * Lets one copy of the game run per game folder and user, and lets other programs of that user
 * send it settings. RuntimeFolder finds a private per-user folder, and InstanceName hashes the
 * game folder's path so that every process derives the same lock and socket names there. The first
 * copy takes an flock on the lock file through InstanceLock, then opens a SettingsReceiver on a
 * SOCK_SEQPACKET socket and calls Poll repeatedly. A sender connects, checks that the listener
 * belongs to its own user, sends one 8-byte SettingsMessage and waits for the same bytes to come
 * back as the acknowledgement.
 */
#include "platform/instance/Instance.h"

#include "platform/DataPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorn2 {

namespace fs = std::filesystem;

namespace {

constexpr const char* InstancePrefix = "Ve_Zeradi2-";
constexpr int ListenBacklog = 8;
// AcceptWaiting closes any connection beyond this many undelivered ones at once, so a burst of
// idle connections cannot grow the list without bound.
constexpr size_t MaxPendingSenders = 16;
// A sender that connects but says nothing is dropped after this long, so it
// cannot hold a slot for ever.
constexpr auto PendingSenderLimit = std::chrono::seconds(2);

// Each byte is xored in before the multiply, which is the 1a order. The result only has to be the
// same in every process, because separate processes must arrive at the same instance name.
uint64_t Fnv1a64(const std::string& bytes)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

bool MakeSocketAddress(const fs::path& socketFile, sockaddr_un& address)
{
    const std::string& text = socketFile.native();
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminator, so a path of sizeof(sun_path) bytes or more
    // is refused rather than cut short; the memset leaves the rest of the address zeroed.
    if (text.empty() || text.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Resetting to -1 makes a second call harmless, so Close after a failed Open or Release after
// Release never closes a descriptor number the process has since reused.
void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// SO_PEERCRED reports who is at the other end of a connected Unix socket; a failed or short answer
// counts as another user. Receivers use it to check senders, and senders use it to check the
// listener.
bool PeerIsSameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return AcceptsPeer(peer, getuid());
}

// For example, 5000 ms gives 5 s and 0 µs, and 1500 ms gives 1 s and 500000 µs. A zero limit would
// mean no timeout at all, which is why SendSettingsMessageTo refuses timeoutMs of 0 or less.
bool SetTimeouts(int fd, int timeoutMs)
{
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit)) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit)) == 0;
}

} // namespace

bool IsPrivateFolder(uid_t owner, mode_t mode, uid_t self)
{
    // The mode comes from lstat, so a symbolic link fails S_ISDIR. A 0700 folder passes, while
    // 0750 fails because of the group bits.
    return S_ISDIR(mode) && owner == self && (mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool AcceptsPeer(const ucred& peer, uid_t self)
{
    return peer.uid == self;
}

bool PreparePrivateFolder(const fs::path& folder, bool create)
{
    if (folder.empty())
        return false;
    // EEXIST is tolerated, so an existing folder is checked like any other; mkdir's mode is
    // narrowed by the umask, and the check below catches whatever else is wrong.
    if (create && mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat status{};
    // lstat rather than stat, so a link planted at the path is refused instead of followed.
    if (lstat(folder.c_str(), &status) != 0)
        return false;
    return IsPrivateFolder(status.st_uid, status.st_mode, getuid());
}

fs::path RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A set but relative or non-private XDG_RUNTIME_DIR gives an empty path with no fallback to
    // /tmp. Only the /tmp folder is ever created; for uid 1000 it is /tmp/vorn2-1000.
    if (runtime && *runtime) {
        fs::path folder(runtime);
        if (folder.is_absolute() && PreparePrivateFolder(folder, false))
            return folder;
        return {};
    }
    fs::path folder = fs::path("/tmp") / ("vorn2-" + std::to_string(getuid()));
    return PreparePrivateFolder(folder, true) ? folder : fs::path();
}

std::string InstanceName(const fs::path& gameFolder)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(gameFolder, error), error);
    // When canonicalising fails, a lexically normalised absolute path still gives a stable name,
    // though links are then left unresolved.
    if (error)
        canonical = fs::absolute(gameFolder, error).lexically_normal();
    std::string text = canonical.native();
    // Stopping at one character keeps "/" intact, while "/games/x/" and "/games/x" hash alike.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    char hex[17];
    // Sixteen zero-padded hex digits fill hex exactly, with room for the terminator.
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(Fnv1a64(text)));
    return InstancePrefix + std::string(hex);
}

InstancePaths InstancePathsIn(const fs::path& runtimeFolder, const fs::path& gameFolder)
{
    std::string name = InstanceName(gameFolder);
    return {runtimeFolder / (name + ".lock"), runtimeFolder / (name + ".sock")};
}

bool FindInstancePaths(const fs::path& gameFolder, InstancePaths& paths)
{
    fs::path runtime = RuntimeFolder();
    if (runtime.empty())
        return false;
    paths = InstancePathsIn(runtime, gameFolder);
    return true;
}

InstanceLock::~InstanceLock()
{
    Release();
}

InstanceLock::Outcome InstanceLock::Acquire(const fs::path& lockFile)
{
    // Releasing first means calling Acquire again never leaks the old descriptor or keeps the old
    // lock.
    Release();
    // O_NOFOLLOW refuses a link at the lock path, and O_CREAT makes the file readable and writable
    // by its owner only.
    int file = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (file < 0)
        return Outcome::Failed;
    int result;
    do
        result = flock(file, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is read before close, because close may overwrite it.
        Outcome outcome = errno == EWOULDBLOCK ? Outcome::HeldByAnother : Outcome::Failed;
        close(file);
        return outcome;
    }
    fd = file;
    return Outcome::Acquired;
}

void InstanceLock::Release()
{
    // Closing the last descriptor of the open file drops the flock.
    CloseDescriptor(fd);
}

SettingsReceiver::~SettingsReceiver()
{
    Close();
}

bool SettingsReceiver::Open(const fs::path& socketFile)
{
    // Open checks the address, removes a leftover socket, then binds and listens on a non-blocking
    // socket so that AcceptWaiting can drain it without waiting.
    Close();
    sockaddr_un address;
    if (!MakeSocketAddress(socketFile, address))
        return false;

    struct stat existing{};
    // When lstat fails, nothing is there and bind creates the file; a regular file or link makes
    // Open fail rather than be deleted.
    if (lstat(socketFile.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode) || unlink(socketFile.c_str()) != 0)
            return false;
    }

    listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    struct stat bound{};
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, ListenBacklog) != 0 || lstat(socketFile.c_str(), &bound) != 0) {
        CloseDescriptor(listener);
        return false;
    }
    boundFile = socketFile;
    boundDevice = bound.st_dev;
    boundInode = bound.st_ino;
    return true;
}

// Pending senders are closed unanswered. When the socket was open, its file is unlinked only if
// its device and inode still match, so a socket that another receiver later bound at the same path
// survives.
void SettingsReceiver::Close()
{
    for (Pending& sender : pending)
        CloseDescriptor(sender.fd);
    pending.clear();
    if (listener < 0)
        return;
    CloseDescriptor(listener);
    // Remove the socket file only while it is still ours.
    struct stat current{};
    if (lstat(boundFile.c_str(), &current) == 0 && current.st_dev == boundDevice && current.st_ino == boundInode)
        unlink(boundFile.c_str());
    boundFile.clear();
}

int SettingsReceiver::Poll(const Handler& handle)
{
    if (listener < 0)
        return 0;
    AcceptWaiting();
    return HandlePending(handle);
}

// The loop ends at the first accept4 failure other than EINTR or ECONNABORTED, normally EAGAIN
// from the non-blocking listener. A peer of another user, or one over the limit, is closed without
// a reply, so its sender's wait fails.
void SettingsReceiver::AcceptWaiting()
{
    for (;;) {
        int sender = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (sender < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!PeerIsSameUser(sender) || pending.size() >= MaxPendingSenders) {
            close(sender);
            continue;
        }
        pending.push_back({sender, std::chrono::steady_clock::now()});
    }
}

// Erasing leaves i where it is, because the next sender shifts into that slot. A sender leaves the
// list once it has a packet, closes, errors, or has stayed silent for PendingSenderLimit; a silent
// one is closed unanswered.
int SettingsReceiver::HandlePending(const Handler& handle)
{
    int handled = 0;
    auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < pending.size();) {
        Pending& sender = pending[i];
        // MSG_TRUNC gives the packet's real length, so a longer one is refused
        // rather than read in part.
        SettingsMessage message{};
        ssize_t size = recv(sender.fd, &message, sizeof(message), MSG_DONTWAIT | MSG_TRUNC);
        bool waiting = size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (waiting && now - sender.accepted < PendingSenderLimit) {
            ++i;
            continue;
        }
        // The sender leaves the list before the handler runs, so a handler
        // that polls again cannot see it twice.
        int fd = sender.fd;
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        // Because of MSG_TRUNC, a 12-byte packet reports 12 and a 4-byte one reports 4, so only an
        // exact 8-byte packet reaches the handler.
        if (size == static_cast<ssize_t>(sizeof(message))) {
            if (handle)
                handle(message);
            ++handled;
            // The acknowledgement is the message itself, sent only after the handler has returned;
            // the send does not block, and its result is not checked.
            send(fd, &message, sizeof(message), MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        close(fd);
    }
    return handled;
}

bool SendSettingsMessageTo(const fs::path& socketFile, const SettingsMessage& message, int timeoutMs)
{
    sockaddr_un address;
    if (!MakeSocketAddress(socketFile, address) || timeoutMs <= 0)
        return false;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool acknowledged = false;
    // The socket blocks, but within the timeouts. With no listener, connect fails at once, and the
    // peer check runs before sending, so the message never reaches a socket owned by another user.
    if (SetTimeouts(fd, timeoutMs) &&
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && PeerIsSameUser(fd) &&
        send(fd, &message, sizeof(message), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(message))) {
        SettingsMessage reply{};
        ssize_t size;
        do
            size = recv(fd, &reply, sizeof(reply), MSG_TRUNC);
        while (size < 0 && errno == EINTR);
        // A timed-out recv returns -1 and fails here; an acknowledgement needs exactly 8 bytes
        // with the same kind and value.
        acknowledged = size == static_cast<ssize_t>(sizeof(reply)) && reply.kind == message.kind &&
                       reply.value == message.value;
    }
    close(fd);
    return acknowledged;
}

bool SendSettingsMessage(uint32_t kind, uint32_t value)
{
    InstancePaths paths;
    if (!FindInstancePaths(GameFolder(), paths))
        return false;
    return SendSettingsMessageTo(paths.socketFile, {kind, value});
}

} // namespace vorn2
