#pragma once

#include "Result.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scandeck {

/// One line of the port helper's channel list: "ID COMMAND CONTROL STATE [DETAIL...]".
struct ListedChannel {
    std::string id;            ///< "0000:00:01.1/1": PCI address, '/', channel number
    std::uint16_t command = 0; ///< first port of the command block
    std::uint16_t control = 0; ///< the device-control / alternate-status port
    std::string state;         ///< "free", "driven", "off", "unsupported" or a later word
    std::string detail;        ///< the driver's name, or why; may be empty
    /// Whether the helper would serve it: only a free channel can be watched.
    bool usable() const { return state == "free"; }
};

/// The channels of a `--list` output; any line that is not in the list's form is a Failure.
Result<std::vector<ListedChannel>> parseChannelList(std::string_view text);

/// The command that starts the helper at `helperPath` for channel `id` (empty: the default
/// channel, whose command block is 0x170); an ID that is not strict is a Failure.
Result<std::vector<std::string>> portHelperCommand(const std::string& helperPath,
                                                   const std::string& id);

/// Runs `helperPath --list` and parses its output, waiting at most `timeout`.
Result<std::vector<ListedChannel>> listChannels(const std::string& helperPath,
                                                std::chrono::milliseconds timeout);

} // namespace scandeck
