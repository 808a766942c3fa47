#pragma once

#include "Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scandeck {

/// Who watches a channel: what the lock of an editor that watches it says.
struct ChannelWatcher {
    /// The channel's lock key: its ID, or "default" for the channel at 0x170.
    std::string key;
    /// The editor's process.
    long pid = 0;
    /// When it began to watch the channel, as local time "2027-01-05 09:14:02".
    std::string since;
};

/// How `watcher` is named to the technician: "the ScanDeck window that opened at 09:14:02
/// (process 1234)".
std::string watcherText(const ChannelWatcher& watcher);

/// The lock key of channel `id` (empty: the default channel).
std::string channelLockKey(const std::string& id);

/// The folder of the channel locks of this user, made when missing: "scandeck" in the user's
/// runtime folder ($XDG_RUNTIME_DIR), else a folder of the user's own in /tmp; on Windows in
/// the user's temporary folder. A Failure when it cannot be made or is not the user's alone.
Result<std::string> channelLockFolder();

/// The lock that one editor holds while it watches a channel. The system drops it when the
/// process ends in any way, so a crashed editor never leaves its channel locked.
class ChannelLock {
public:
    /// What came of an attempt to take a channel's lock.
    struct Attempt {
        /// The lock, when it was free.
        std::unique_ptr<ChannelLock> lock;
        /// Who holds it, when another editor does.
        std::optional<ChannelWatcher> heldBy;
    };

    /// Takes the lock of `key` in `folder` for this process, or tells who holds it. A Failure
    /// when the lock's file cannot be made or read.
    static Result<Attempt> take(const std::string& folder, const std::string& key);

    ~ChannelLock();
    ChannelLock(const ChannelLock&) = delete;
    ChannelLock& operator=(const ChannelLock&) = delete;

    /// The key it locks.
    const std::string& key() const { return m_key; }

private:
    ChannelLock(std::string path, std::string key, std::intptr_t handle);

    std::string m_path;
    std::string m_key;
    std::intptr_t m_handle;
};

/// The channels whose locks are held now in `folder`, in the order of their keys; a folder that
/// is missing holds none.
std::vector<ChannelWatcher> watchedChannels(const std::string& folder);

/// The lock file's name for `key` (its characters that no file name may hold replaced).
std::string channelLockFileName(const std::string& key);

/// The text a lock file holds for `watcher`, and the watcher read back from such a text (none
/// when it is not in that form).
std::string channelLockText(const ChannelWatcher& watcher);
std::optional<ChannelWatcher> parseChannelLockText(const std::string& text);

/// The local time of now as ChannelWatcher::since writes it.
std::string lockTimeNow();

} // namespace scandeck
