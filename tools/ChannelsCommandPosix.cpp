#include "ChannelDiscovery.h"
#include "ChannelLock.h"
#include "EscapedText.h"
#include "JsonText.h"
#include "ModuleInput.h"
#include "ToolCommands.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace scandeck {

namespace {

// The sysfs tree to read. Tests point the tool at a made-up tree through this variable; the
// tool holds no right, so another tree can mislead nobody but its own caller.
std::string sysfsRoot() {
    const char* root = std::getenv("SCANDECK_SYSFS_ROOT");
    return root != nullptr && *root != '\0' ? root : "/sys";
}

std::string portText(std::uint16_t port) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(port));
    return text;
}

// The windows that watch channels now, by their lock keys. A folder that cannot be made means
// that no window can hold a lock in it either.
std::vector<ChannelWatcher> watchers() {
    const Result<std::string> folder = channelLockFolder();
    return folder ? watchedChannels(*folder) : std::vector<ChannelWatcher>{};
}

// The window that watches `channel`: by its ID, or as the default channel, the one at 0x170.
const ChannelWatcher* watcherOf(const std::vector<ChannelWatcher>& watchers,
                                const AtaChannel& channel) {
    for (const ChannelWatcher& watcher : watchers) {
        if (watcher.key == channel.id ||
            (watcher.key == channelLockKey({}) && channel.command == 0x170)) {
            return &watcher;
        }
    }
    return nullptr;
}

std::string watcherJson(const ChannelWatcher* watcher) {
    if (watcher == nullptr) {
        return "null";
    }
    return "{\"pid\":" + std::to_string(watcher->pid) + ",\"since\":" + jsonString(watcher->since) +
           ",\"asDefault\":" + (watcher->key == channelLockKey({}) ? "true" : "false") + "}";
}

std::string channelJson(const AtaChannel& channel, const ChannelWatcher* watcher) {
    return "{\"id\":" + jsonString(channel.id) +
           ",\"pciAddress\":" + jsonString(channel.pciAddress) +
           ",\"number\":" + std::to_string(channel.number) +
           ",\"command\":" + jsonString(portText(channel.command)) +
           ",\"control\":" + jsonString(portText(channel.control)) +
           ",\"state\":" + jsonString(channelStateName(channel.state)) +
           ",\"detail\":" + jsonString(channel.detail) + ",\"watchedBy\":" + watcherJson(watcher) +
           "}";
}

} // namespace

int runChannelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Result<ToolArguments> parsed = parseToolArguments(args, {"--json"});
    if (!parsed) {
        printError(err, "channels: " + parsed.error());
        return kExitFailure;
    }
    if (!parsed->files.empty()) {
        printError(err, "channels takes no FILE");
        return kExitFailure;
    }
    const auto channels = discoverChannels(SysfsTree(sysfsRoot()));
    if (!channels) {
        printError(err, "channels: " + channels.error());
        return kExitFailure;
    }
    const std::vector<ChannelWatcher> watched = watchers();
    if (parsed->json) {
        std::string list = "[";
        for (const AtaChannel& channel : *channels) {
            list +=
                (list.size() > 1 ? "," : "") + channelJson(channel, watcherOf(watched, channel));
        }
        out << list << "]\n";
        return kExitOk;
    }
    for (const AtaChannel& channel : *channels) {
        // As the port helper's --list writes it: a driver's name or a reason from sysfs is
        // escaped like every text from outside.
        out << escapeControlCharacters(channelListLine(channel)) << '\n';
        if (const ChannelWatcher* watcher = watcherOf(watched, channel)) {
            out << "  watched by " << watcherText(*watcher)
                << (watcher->key == channelLockKey({}) ? " as the default channel" : "") << '\n';
        }
    }
    if (channels->empty()) {
        printError(err, "channels: no IDE, SATA or RAID controller found");
    }
    return kExitOk;
}

} // namespace scandeck
