#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scandeck {

/// Whether `text` is a PCI function's address as Linux names it, "dddd:bb:dd.f": lower-case
/// hexadecimal domain of four digits (more, without a leading zero, on hosts with many
/// segments), bus, device 00-1f and function 0-7.
bool isPciAddress(std::string_view text);

/// Whether `id` names an ATA channel, "dddd:bb:dd.f/n": a PCI address, '/', and the channel's
/// number on that function, one digit.
bool isChannelId(std::string_view id);

/// A channel ID taken apart.
struct ChannelIdParts {
    std::string pciAddress; ///< "0000:00:01.1"
    unsigned number = 0;    ///< the channel on that function
};

/// The parts of `id`, or nothing when it is no channel ID.
std::optional<ChannelIdParts> parseChannelId(std::string_view id);

} // namespace scandeck
