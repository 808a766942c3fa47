/*
 * Holds the parts of channel locking that do not depend on the platform: the key and file name of
 * a lock, the text kept in its file, and the words that name its holder. The text written by
 * channelLockText is read back by parseChannelLockText, so the two must agree on the names and on
 * one "name=value" per line.
 */
#include "ChannelLock.h"

#include <cstdlib>
#include <sstream>

namespace scandeck {

namespace {

constexpr const char* kDefaultKey = "default";

// The part of "2027-01-05 09:14:02" after the date: the time of day a technician remembers.
std::string timeOfDay(const std::string& since) {
    const std::size_t blank = since.find(' ');
    return blank == std::string::npos ? since : since.substr(blank + 1);
}

} // namespace

std::string watcherText(const ChannelWatcher& watcher) {
    // A pid of 0 marks a holder whose text could not be read; a parsed text has a pid above 0.
    if (watcher.pid == 0) {
        return "another ScanDeck window";
    }
    return "the ScanDeck window that opened at " + timeOfDay(watcher.since) + " (process " +
           std::to_string(watcher.pid) + ")";
}

std::string channelLockKey(const std::string& id) {
    return id.empty() ? kDefaultKey : id;
}

std::string channelLockFileName(const std::string& key) {
    // A channel ID holds ':' and '/': "0000:00:01.1/1" is locked in "0000-00-01.1-1.lock".
    std::string name = key;
    // The replacement cannot be undone, which is why the text in the file carries the key itself.
    for (char& c : name) {
        if (c == ':' || c == '/' || c == '\\') {
            c = '-';
        }
    }
    return name + ".lock";
}

// key=0000:00:01.1/1
// pid=1234
// since=2027-01-05 09:14:02
std::string channelLockText(const ChannelWatcher& watcher) {
    return "key=" + watcher.key + "\npid=" + std::to_string(watcher.pid) +
           "\nsince=" + watcher.since + "\n";
}

// Empty or incomplete text gives nothing, which lets a caller try again while the holder is still
// writing. Unknown names are skipped, and a missing "since" is accepted.
std::optional<ChannelWatcher> parseChannelLockText(const std::string& text) {
    ChannelWatcher watcher;
    bool hasKey = false;
    bool hasPid = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return std::nullopt;
        }
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (name == "key" && !value.empty()) {
            watcher.key = value;
            hasKey = true;
        } else if (name == "pid") {
            char* end = nullptr;
            watcher.pid = std::strtol(value.c_str(), &end, 10);
            // The whole value must be a number: "12x" stops at 'x' and is refused, as are "0" and
            // "-5".
            hasPid = !value.empty() && *end == '\0' && watcher.pid > 0;
        } else if (name == "since") {
            watcher.since = value;
        }
    }
    if (!hasKey || !hasPid) {
        return std::nullopt;
    }
    return watcher;
}

} // namespace scandeck
