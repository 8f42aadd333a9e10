#pragma once

#include "platform/instance/SettingsMessage.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vorn2 {

// One copy of the game runs per game folder and user. The running copy holds
// an flock'ed lock file and listens on a Unix-domain socket beside it; other
// programs of the same user (a second copy, the settings tool) send it
// settings messages there and wait for its acknowledgement.

// Whether a folder with this owner and mode (type bits included, as lstat
// gives them) may hold the lock and the socket: a real folder, not a link,
// owned by `self`, closed to group and others.
bool IsPrivateFolder(uid_t owner, mode_t mode, uid_t self);

// Whether the process at the other end of a settings connection may talk to
// us: only the same user.
bool AcceptsPeer(const ucred& peer, uid_t self);

// Checks a folder for the lock and the socket, first creating it with mode
// 0700 when `create` is set and it is missing; false when it cannot be made
// or is not private.
bool PreparePrivateFolder(const std::filesystem::path& folder, bool create);

// The user's runtime folder: $XDG_RUNTIME_DIR when set, else /tmp/vorn2-<uid>
// (created when missing). Empty when that folder is missing or not private.
std::filesystem::path RuntimeFolder();

// "Ve_Zeradi2-" and a hash of the game folder's canonical path: two spellings
// of one folder meet, two game folders run side by side.
std::string InstanceName(const std::filesystem::path& gameFolder);

struct InstancePaths {
    std::filesystem::path lockFile;
    std::filesystem::path socketFile;
};

InstancePaths InstancePathsIn(const std::filesystem::path& runtimeFolder, const std::filesystem::path& gameFolder);

// The paths for a game folder inside the user's runtime folder; false when
// there is no private runtime folder.
bool FindInstancePaths(const std::filesystem::path& gameFolder, InstancePaths& paths);

// The lock that tells the first copy from later ones. Held from Acquire
// until Release or destruction; the lock file itself stays.
class InstanceLock {
public:
    enum class Outcome { Acquired, HeldByAnother, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Only a lock that another open file holds answers HeldByAnother; a file
    // that cannot be opened or locked for any other reason answers Failed.
    Outcome Acquire(const std::filesystem::path& lockFile);
    void Release();
    bool Held() const { return fd >= 0; }

private:
    int fd = -1;
};

// The running copy's end of the settings channel. Open it only while holding
// the instance lock, and only once the program acts on messages: until then
// senders find nobody and fail at once instead of waiting.
class SettingsReceiver {
public:
    using Handler = std::function<void(const SettingsMessage&)>;

    SettingsReceiver() = default;
    ~SettingsReceiver();
    SettingsReceiver(const SettingsReceiver&) = delete;
    SettingsReceiver& operator=(const SettingsReceiver&) = delete;

    // Listens on the socket file, replacing a stale socket that a copy which
    // ended without cleaning up left behind; any other kind of file there is
    // left alone and refused.
    bool Open(const std::filesystem::path& socketFile);
    void Close();
    bool IsOpen() const { return listener >= 0; }

    // Takes what senders have delivered without blocking: each message of the
    // same user goes to `handle` and is then acknowledged; others are dropped
    // unanswered. Returns the number handled.
    int Poll(const Handler& handle);

private:
    struct Pending {
        int fd;
        std::chrono::steady_clock::time_point accepted;
    };

    void AcceptWaiting();
    int HandlePending(const Handler& handle);

    int listener = -1;
    std::filesystem::path boundFile;
    dev_t boundDevice = 0;
    ino_t boundInode = 0;
    std::vector<Pending> pending;
};

constexpr int SettingsReplyTimeoutMs = 5000;

// Sends one message to the receiver on `socketFile` and waits up to
// `timeoutMs` for its acknowledgement; true only when acknowledged. With
// nobody listening it fails at once.
bool SendSettingsMessageTo(const std::filesystem::path& socketFile, const SettingsMessage& message,
                           int timeoutMs = SettingsReplyTimeoutMs);

// Sends one message to the copy running on the current game folder.
bool SendSettingsMessage(uint32_t kind, uint32_t value);

} // namespace vorn2
