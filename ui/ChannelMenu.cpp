#include "ChannelMenu.h"

#include "EscapedText.h"
#include "ProtocolLine.h"
#include "TaskFile.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

namespace scandeck {

namespace {

// Text for a menu entry: shown as it stands, with "&" not taken as a mnemonic mark. It comes
// from the helper's list, whose escapes are kept as the helper wrote them.
QString menuText(const std::string& foreign) {
    return QString::fromStdString(shownHelperText(foreign))
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString hex(std::uint16_t value) {
    return QStringLiteral("0x") + QString::number(value, 16);
}

QString defaultText() {
    return QStringLiteral("Default channel (command block at ") + defaultChannelBlockText() +
           QLatin1Char(')');
}

// The state, and for a channel that cannot be watched the reason, as the helper gives them.
std::string stateText(const ListedChannel& channel) {
    const std::string& detail = channel.detail;
    if (channel.state == "free") {
        return detail.empty() ? "free" : "free, " + detail;
    }
    if (channel.state == "driven") {
        return "driven by " + (detail.empty() ? std::string("a kernel driver") : detail);
    }
    if (channel.state == "off") {
        return "off: its I/O decoding is disabled" + (detail.empty() ? "" : " (" + detail + ")");
    }
    // A state without wording of its own is shown under the helper's name for it.
    return channel.state + (detail.empty() ? "" : ": " + detail);
}

// The default channel is the listed one whose command block is at 0x170, by another name: a
// window on either watches the same drive.
struct DefaultAlias {
    std::string id; ///< the listed ID of the channel at 0x170; empty when none is listed
    bool same(const std::string& a, const std::string& b) const {
        return a == b || (!id.empty() && ((a.empty() && b == id) || (a == id && b.empty())));
    }
};

DefaultAlias defaultAliasIn(const Result<std::vector<ListedChannel>>& listed) {
    if (listed) {
        for (const ListedChannel& channel : *listed) {
            if (channel.command == taskfile::kSecondaryBase) {
                return {channel.id};
            }
        }
    }
    return {};
}

const ChannelWatcher* watcherOf(const ChannelMenuWatch& watch, const DefaultAlias& alias,
                                const std::string& id) {
    for (const ChannelWatcher& watcher : watch.others) {
        const std::string watched = watcher.key == channelLockKey({}) ? "" : watcher.key;
        if (alias.same(watched, id)) {
            return &watcher;
        }
    }
    return nullptr;
}

QString watchedToolTip(const ChannelWatcher& watcher) {
    return QStringLiteral("Watched by ") +
           QString::fromStdString(escapeControlCharacters(watcherText(watcher)));
}

void addNewWindowEntry(QMenu& submenu, const QString& text, const std::string& id, bool usable,
                       const std::string& chosen, const ChannelMenuWatch& watch,
                       const DefaultAlias& alias) {
    QAction* action = submenu.addAction(text);
    action->setData(QString::fromStdString(id));
    action->setProperty(kNewWindowProperty, true);
    const ChannelWatcher* watcher = watcherOf(watch, alias, id);
    const bool here = alias.same(id, chosen);
    action->setEnabled(usable && !here && watcher == nullptr);
    if (here) {
        action->setToolTip(QStringLiteral("Watched in this window"));
    } else if (watcher != nullptr) {
        action->setToolTip(watchedToolTip(*watcher));
    }
}

QAction* addEntry(QMenu& menu, QActionGroup& group, const QString& text, const std::string& id,
                  const std::string& chosen) {
    QAction* action = menu.addAction(text);
    action->setData(QString::fromStdString(id));
    action->setCheckable(true);
    action->setChecked(id == chosen);
    group.addAction(action);
    return action;
}

// "Watch in a new window": the default channel and each listed one, those that a window
// watches or that cannot be watched disabled.
void addNewWindowMenu(QMenu& menu, const Result<std::vector<ListedChannel>>& listed,
                      const std::string& chosen, const ChannelMenuWatch& watch,
                      const DefaultAlias& alias) {
    QMenu* submenu = menu.addMenu(QStringLiteral("Watch in a new window"));
    submenu->setObjectName(QStringLiteral("WatchInNewWindow"));
    submenu->setToolTipsVisible(true);
    addNewWindowEntry(*submenu, defaultText(), {}, true, chosen, watch, alias);
    if (listed) {
        for (const ListedChannel& channel : *listed) {
            addNewWindowEntry(*submenu, channelEntryText(channel), channel.id, channel.usable(),
                              chosen, watch, alias);
        }
    }
}

} // namespace

QString channelEntryText(const ListedChannel& channel) {
    const QString ports =
        channel.command == 0 && channel.control == 0
            ? QStringLiteral("no I/O ports")
            : QStringLiteral("ports %1, %2").arg(hex(channel.command), hex(channel.control));
    return menuText(channel.id) + QStringLiteral("   ") + ports + QStringLiteral("   ") +
           menuText(stateText(channel));
}

void fillChannelMenu(QMenu& menu, const Result<std::vector<ListedChannel>>& listed,
                     const std::string& chosen, const ChannelMenuWatch& watch) {
    menu.clear();
    for (QMenu* old : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    for (QActionGroup* old :
         menu.findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    menu.setToolTipsVisible(true);
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    const DefaultAlias alias = defaultAliasIn(listed);
    const auto markWatched = [&watch, &alias](QAction& entry, const std::string& id) {
        if (const ChannelWatcher* watcher = watcherOf(watch, alias, id)) {
            entry.setText(entry.text() + QStringLiteral("   watched in another window"));
            entry.setToolTip(watchedToolTip(*watcher));
        }
    };
    markWatched(*addEntry(menu, *group, defaultText(), {}, chosen), {});
    menu.addSeparator();

    bool chosenListed = chosen.empty();
    if (!listed) {
        QAction* why =
            menu.addAction(QStringLiteral("Cannot list the channels: ") + menuText(listed.error()));
        why->setEnabled(false);
    } else if (listed->empty()) {
        menu.addAction(QStringLiteral("No channel found"))->setEnabled(false);
    } else {
        for (const ListedChannel& channel : *listed) {
            QAction* entry = addEntry(menu, *group, channelEntryText(channel), channel.id, chosen);
            markWatched(*entry, channel.id);
            if (!channel.usable()) {
                entry->setEnabled(false);
                entry->setToolTip(
                    QStringLiteral("Cannot be watched: ") +
                    QString::fromStdString(escapeControlCharacters(stateText(channel))));
            }
            chosenListed = chosenListed || channel.id == chosen;
        }
    }
    if (!chosenListed) {
        // The channel kept from an earlier run, which the helper does not list now.
        addEntry(menu, *group, menuText(chosen) + QStringLiteral("   not listed now"), chosen,
                 chosen)
            ->setEnabled(false);
    }
    if (watch.newWindows) {
        menu.addSeparator();
        addNewWindowMenu(menu, listed, chosen, watch, alias);
    }
}

QString defaultChannelBlockText() {
    return hex(static_cast<std::uint16_t>(taskfile::kSecondaryBase));
}

QString channelCaptionName(const std::string& chosen) {
    if (chosen.empty()) {
        return QStringLiteral("default channel ") + defaultChannelBlockText();
    }
    return QStringLiteral("channel ") + QString::fromStdString(escapeControlCharacters(chosen));
}

QString watchedChannelText(const std::string& chosen) {
    if (chosen.empty()) {
        return QStringLiteral("the default channel, command block at ") + defaultChannelBlockText();
    }
    return QStringLiteral("channel ") + QString::fromStdString(escapeControlCharacters(chosen));
}

QString simulatedDriveText(const QString& scenario) {
    // Only the last part of the path is kept: "runs/slow.ini" is named "slow.ini".
    const std::string name = QFileInfo(scenario).fileName().toStdString();
    return QStringLiteral("simulated drive, scenario ") +
           QString::fromStdString(escapeControlCharacters(name));
}

} // namespace scandeck
