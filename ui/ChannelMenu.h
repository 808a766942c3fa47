#pragma once

#include "ChannelList.h"
#include "Result.h"

#include <QString>
#include <string>
#include <vector>

class QMenu;

namespace scandeck {

/// How an entry of the channel menu reads: ID, ports and state, with the reason of a channel
/// that cannot be watched; foreign text escaped, ampersands kept as text.
QString channelEntryText(const ListedChannel& channel);

/// Fills `menu` anew: the default channel, then each channel of `listed` (or why there is no
/// list), the ones that cannot be watched disabled. The entry of `chosen` (empty: the default)
/// is checked. Each entry's data is its channel ID as a QString, empty for the default.
void fillChannelMenu(QMenu& menu, const Result<std::vector<ListedChannel>>& listed,
                     const std::string& chosen);

/// How the tooltip of the monitoring group names the channel `chosen` (empty: the default).
QString watchedChannelText(const std::string& chosen);

/// How the tooltip of the monitoring group and the record name the simulated drive that plays
/// the scenario file `scenario`: "simulated drive, scenario NAME", NAME escaped.
QString simulatedDriveText(const QString& scenario);

} // namespace scandeck
