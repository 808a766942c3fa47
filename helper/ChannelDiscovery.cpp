#include "ChannelDiscovery.h"

namespace scandeck {

Result<std::vector<AtaChannel>> discoverChannels(const SysfsAccess&) {
    return failure("channel discovery is not built yet");
}

Result<AtaChannel> checkChannelFree(const SysfsAccess&, const std::string&) {
    return failure("channel discovery is not built yet");
}

std::string channelListLine(const AtaChannel& channel) {
    return channel.id;
}

std::string channelStateName(ChannelState state) {
    switch (state) {
    case ChannelState::Free:
        return "free";
    case ChannelState::Driven:
        return "driven";
    case ChannelState::Off:
        return "off";
    case ChannelState::Unsupported:
        break;
    }
    return "unsupported";
}

} // namespace scandeck
