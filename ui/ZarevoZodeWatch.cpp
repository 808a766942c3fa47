// Several editors on one PC, one channel each: the channel's lock, the caption that names the
// channel, the record's note of a switch, and new windows for other channels.
#include "ChannelLock.h"
#include "ChannelMenu.h"
#include "ErrorBox.h"
#include "PollRecordWriter.h"
#include "ZarevoZode.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <iostream>

namespace scandeck {

namespace {

// How often the caption looks whether other windows have come or gone.
constexpr int kCaptionCheckMs = 2000;

} // namespace

// The timer runs only with a lock folder, since other windows are known by their locks alone;
// without one the caption is refreshed just by direct calls. The call at the end sets it now
// instead of after the first 2000 ms.
void TZarevoZodeWork::setUpChannelCaption() {
    m_captionTimer = new QTimer(this);
    m_captionTimer->setObjectName(QStringLiteral("ChannelCaptionTimer"));
    m_captionTimer->setInterval(kCaptionCheckMs);
    connect(m_captionTimer, &QTimer::timeout, this,
            [this] { guarded(&TZarevoZodeWork::updateChannelCaption); });
    if (!m_services.lockFolder.empty()) {
        m_captionTimer->start();
    }
    updateChannelCaption();
}

QString TZarevoZodeWork::watchedName() const {
    if (!m_services.simulation.isEmpty()) {
        return QStringLiteral("the ") + simulatedDriveText(m_services.simulation);
    }
    return channelCaptionName(m_services.channels ? m_services.channels->chosenChannel()
                                                  : std::string());
}

// Lists the watchers found in the lock folder except this window, which is known by its lock's
// key. A window that was refused its channel holds no lock, so nothing is taken out and the holder
// of that channel stays in the list.
std::vector<ChannelWatcher> TZarevoZodeWork::othersWatching() const {
    if (m_services.lockFolder.empty()) {
        return {};
    }
    std::vector<ChannelWatcher> others = watchedChannels(m_services.lockFolder);
    if (m_channelLock) {
        const std::string& mine = m_channelLock->key();
        others.erase(
            std::remove_if(others.begin(), others.end(),
                           [&mine](const ChannelWatcher& watcher) { return watcher.key == mine; }),
            others.end());
    }
    return others;
}

void TZarevoZodeWork::updateChannelCaption() {
    const bool otherChannel =
        m_services.channels != nullptr && !m_services.channels->chosenChannel().empty();
    // A lone window on the default channel keeps the plain caption. Once a second window holds a
    // lock, the next check adds the channel's name, and it goes again when that window has left.
    // The folder is not read here when a channel other than the default is chosen.
    m_namesChannel = otherChannel || !othersWatching().empty();
    const QString caption = m_namesChannel
                                ? m_fixedCaption + QStringLiteral(" \u2014 ") + watchedName()
                                : m_fixedCaption;
    if (windowTitle() != caption) {
        setWindowTitle(caption);
    }
    ui.ListLog->setPlaceholderText(m_namesChannel ? QStringLiteral("Watching ") + watchedName()
                                                  : QString());
}

// Brings the lock into line with the chosen channel, then opens the driver. False means that
// another window holds the channel; true says only that OpenDriver was called, so the access
// status has to be asked for separately.
bool TZarevoZodeWork::openChannel(bool deferTelling) {
    if (m_services.channels) {
        const std::string id = m_services.channels->chosenChannel();
        if (!m_channelLock || m_channelLock->key() != channelLockKey(id)) {
            // The lock of the former channel is given up before the new claim, so after a refusal
            // this window holds none. The driver is closed then as well, to keep it off a channel
            // that another window watches.
            m_channelLock.reset();
            std::unique_ptr<ChannelLock> claimed;
            if (!claimChannel(id, claimed, deferTelling)) {
                m_services.port->CloseDriver();
                return false;
            }
            m_channelLock = std::move(claimed);
        }
    }
    m_services.port->OpenDriver();
    return true;
}

// True means that the channel may be used, not that a lock was taken: without a lock folder, or
// when the lock cannot be made, `lock` is left untouched and may be null. Only a channel held by
// another watcher gives false, after the user has been told or the telling has been put off.
bool TZarevoZodeWork::claimChannel(const std::string& id, std::unique_ptr<ChannelLock>& lock,
                                   bool deferTelling) {
    if (m_services.lockFolder.empty()) {
        return true;
    }
    Result<ChannelLock::Attempt> attempt =
        ChannelLock::take(m_services.lockFolder, channelLockKey(id));
    if (!attempt) {
        // A lock that cannot be made keeps nobody off the channel; the window watches as a
        // lone editor does.
        std::cerr << "scandeck: " << attempt.error() << "\n";
        return true;
    }
    if (attempt->heldBy) {
        tellWatchedElsewhere(id, *attempt->heldBy, deferTelling);
        return false;
    }
    // The attempt is moved out because the lock in it has a single owner and cannot be copied.
    ChannelLock::Attempt taken = std::move(attempt).value();
    lock = std::move(taken.lock);
    return true;
}

void TZarevoZodeWork::tellWatchedElsewhere(const std::string& id, const ChannelWatcher& watcher,
                                           bool deferTelling) {
    const QString who = QString::fromStdString(watcherText(watcher));
    const QString channel = channelCaptionName(id);
    AddToLog(QStringLiteral("The %1 is watched by %2; monitoring stays off").arg(channel, who));
    const QString message =
        QStringLiteral("The %1 is watched already, by %2.\n\nMonitoring stays off in this "
                       "window: watch the drive in that window, or choose another channel here.")
            .arg(channel, who);
    if (!deferTelling) {
        showErrorBox(*m_services.messages, this, message);
        return;
    }
    // At the start the box waits for the window.
    QTimer::singleShot(0, this, [this, message] {
        // By now the caller has returned and its guard with it, so the box needs a guard of its
        // own; the message is captured by value for the same reason. With `this` as the timer's
        // context, nothing is shown if the window is gone first.
        runGuarded(*m_services.messages, this,
                   [this, message] { showErrorBox(*m_services.messages, this, message); });
    });
}

// Expects the new channel to be chosen already, as watchedName and recordedSource both ask for the
// one in force. chooseChannel calls it before the port is reopened, so the note stands ahead of
// the new channel's polls.
void TZarevoZodeWork::noteChannelSwitch() {
    const QString now = QStringLiteral("Now watching ") + watchedName();
    AddToLog(now);
    // A record that has not begun names the new channel in its first line.
    if (m_services.record && (m_services.record->begun() || ui.MonOnOff->isChecked())) {
        sayIfNotRecorded(m_services.record->appendNote(
            channelSwitchNote(recordedSource()), {recordedSource(), m_pollCountdown.interval()}));
    }
}

// The default channel has an empty ID and is passed as the word "default", which holds whatever
// the settings keep. After a successful start the caption is looked at once more after 2000 / 2 =
// 1000 ms, besides the regular check.
void TZarevoZodeWork::watchInNewWindow(const std::string& id) {
    if (!m_services.starter) {
        return;
    }
    QStringList arguments{QStringLiteral("--channel"),
                          id.empty() ? QStringLiteral("default") : QString::fromStdString(id)};
    // The folder is passed on, not this run's own file, so that the new window's record gets a
    // name of its own and two editors do not write to one file.
    if (!m_services.recordFolder.isEmpty()) {
        arguments << QStringLiteral("--record") << m_services.recordFolder;
    }
    if (!m_services.filesFolder.isEmpty()) {
        arguments << QStringLiteral("--files") << m_services.filesFolder;
    }
    if (!m_services.note.isEmpty()) {
        arguments << QStringLiteral("--note") << m_services.note;
    }
    const Status started = m_services.starter->startEditor(arguments);
    if (!started) {
        showErrorBox(*m_services.messages, this, QString::fromStdString(started.error()));
        return;
    }
    // The new window is one of several from now on.
    QTimer::singleShot(kCaptionCheckMs / 2, this,
                       [this] { guarded(&TZarevoZodeWork::updateChannelCaption); });
}

} // namespace scandeck
