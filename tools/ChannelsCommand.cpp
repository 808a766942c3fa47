#include "ChannelDiscovery.h"
#include "JsonText.h"
#include "ModuleInput.h"
#include "ToolCommands.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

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

std::string channelJson(const scandeck::AtaChannel& channel) {
    return "{\"id\":" + jsonString(channel.id) +
           ",\"pciAddress\":" + jsonString(channel.pciAddress) +
           ",\"number\":" + std::to_string(channel.number) +
           ",\"command\":" + jsonString(portText(channel.command)) +
           ",\"control\":" + jsonString(portText(channel.control)) +
           ",\"state\":" + jsonString(scandeck::channelStateName(channel.state)) +
           ",\"detail\":" + jsonString(channel.detail) + "}";
}

} // namespace

int runChannelsCommand(const std::vector<std::string>& args) {
    std::string error;
    const auto parsed = parseToolArguments(args, {"--json"}, error);
    if (!parsed) {
        printError("channels: " + error);
        return kExitFailure;
    }
    if (!parsed->files.empty()) {
        printError("channels takes no FILE");
        return kExitFailure;
    }
    const auto channels = scandeck::discoverChannels(scandeck::SysfsTree(sysfsRoot()));
    if (!channels) {
        printError("channels: " + channels.error());
        return kExitFailure;
    }
    if (parsed->json) {
        std::string out = "[";
        for (const scandeck::AtaChannel& channel : *channels) {
            out += (out.size() > 1 ? "," : "") + channelJson(channel);
        }
        std::cout << out << "]\n";
        return kExitOk;
    }
    for (const scandeck::AtaChannel& channel : *channels) {
        std::cout << scandeck::channelListLine(channel) << '\n';
    }
    if (channels->empty()) {
        printError("channels: no IDE, SATA or RAID controller found");
    }
    return kExitOk;
}
