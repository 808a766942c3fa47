#pragma once

#include "ChannelList.h"
#include "ChannelLock.h"
#include "Result.h"

#include <QString>
#include <string>
#include <vector>

class QMenu;

namespace scandeck {

/// How an entry of the channel menu reads: ID, ports and state, with the reason of a channel
/// that cannot be watched; foreign text escaped, ampersands kept as text.
QString channelEntryText(const ListedChannel& channel);

/// What the channel menu shows besides the channels: who watches them in other windows, and
/// whether it offers to watch a channel in a new window.
struct ChannelMenuWatch {
    /// The channels watched in other windows.
    std::vector<ChannelWatcher> others;
    /// Whether the menu gets "Watch in a new window".
    bool newWindows = false;
};

/// The property that marks the entries of "Watch in a new window".
inline constexpr const char* kNewWindowProperty = "scandeckNewWindow";

/// Fills `menu` anew: the default channel, then each channel of `listed` (or why there is no
/// list), the ones that cannot be watched disabled, the ones watched in another window said so.
/// The entry of `chosen` (empty: the default) is checked. With `watch.newWindows`, the submenu
/// "Watch in a new window" follows with the channels that no window watches. Each entry's data
/// is its channel ID as a QString, empty for the default; the entries of the submenu have
/// kNewWindowProperty set.
void fillChannelMenu(QMenu& menu, const Result<std::vector<ListedChannel>>& listed,
                     const std::string& chosen, const ChannelMenuWatch& watch = {});

/// The default channel's command block as every text that names that channel shows it: "0x170".
QString defaultChannelBlockText();

/// How the window's caption and its log name the channel `chosen` (empty: the default):
/// "default channel 0x170", "channel 0000:00:01.1/1".
QString channelCaptionName(const std::string& chosen);

/// How the tooltip of the monitoring group names the channel `chosen` (empty: the default).
QString watchedChannelText(const std::string& chosen);

/// How the tooltip of the monitoring group and the record name the simulated drive that plays
/// the scenario file `scenario`: "simulated drive, scenario NAME", NAME escaped.
QString simulatedDriveText(const QString& scenario);

} // namespace scandeck
