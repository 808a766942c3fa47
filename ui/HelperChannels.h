#pragma once

#include "PortProtocol.h"
#include "Services.h"

#include <QString>
#include <chrono>
#include <memory>
#include <string>

namespace scandeck {

class TSmallPort;

/// The channel kept in the user's settings; empty when none is kept or what is kept is no
/// channel ID (then a note goes to standard error).
std::string savedChannel();

/// Keeps `id` (empty: the default channel) in the user's settings.
Status saveChannel(const std::string& id);

/// The channels of the port helper at `helperPath`, listed by `scandeck-ports --list`; a choice
/// changes the command with which `port` starts the helper and, when `keepChoice`, is kept in
/// the user's settings. An editor told its channel on the command line keeps none: the settings
/// are the editor's that was started without one, so windows started for other channels never
/// change what the next plain start watches.
class HelperChannels : public PortChannels {
public:
    /// How long a listing may take before the helper is stopped.
    static constexpr std::chrono::milliseconds kListTimeout = portprotocol::kListWait;

    HelperChannels(std::string helperPath, std::shared_ptr<TSmallPort> port, std::string chosen,
                   bool keepChoice = true);

    Result<std::vector<ListedChannel>> listChannels() override;
    std::string chosenChannel() const override;
    Status chooseChannel(const std::string& id) override;

private:
    std::string m_helperPath;
    std::shared_ptr<TSmallPort> m_port;
    std::string m_chosen;
    bool m_keepChoice;
};

} // namespace scandeck
