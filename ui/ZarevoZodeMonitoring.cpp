/*
 * Polls the port at a set interval and shows what comes back. The tick box enables a countdown
 * that Timer1 works through in runs; when the interval is over, one poll is made and its result
 * goes to the boxes, the table's selection, the log, the sound and the record. Switching on and
 * choosing another channel both open the port through restartPortAccess, which can be refused when
 * another window holds the channel. The access notice and the channel menu are made in
 * setUpPortAccess, which has to run before any of the code that uses them.
 */
#include "AccessNotice.h"
#include "ChannelLock.h"
#include "ChannelMenu.h"
#include "ConversionError.h"
#include "ErrorBox.h"
#include "MonitorPoll.h"
#include "PollInterval.h"
#include "ZarevoZode.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

namespace scandeck {

void TZarevoZodeWork::MonOnOffClick() {
    if (m_table.empty()) {
        ui.CurTest->setChecked(false);
    }
    if (ui.MonOnOff->isChecked()) {
        // A technician who has mended the cause switches on again: access that is not on is
        // tried anew, and a failure is told again.
        if (m_services.port->accessStatus().state != PortAccessState::On && !restartPortAccess()) {
            // Another window watches the channel: monitoring stays off here.
            const QSignalBlocker quiet(ui.MonOnOff);
            // The blocker keeps this untick from emitting toggled, so no slot connected to it runs
            // for a switch that never took effect.
            ui.MonOnOff->setChecked(false);
            return;
        }
        // Reaching this point does not mean that access is on: restartPortAccess returns false
        // only when the channel's lock is refused. A port that failed to open is told here, at
        // once instead of after the first interval.
        showPortAccess();
        setTimer1Enabled(true);
        recordSwitch(true);
        return;
    }
    setTimer1Enabled(false);
    recordSwitch(false);
    for (QLineEdit* box : {ui.WinData, ui.WinErr, ui.WinStep, ui.WinTest, ui.WinCL, ui.WinCH,
                           ui.WinEmpty, ui.WinState}) {
        box->clear();
    }
    // The bit names describe the values just emptied.
    ui.WinState->setToolTip({});
    ui.WinErr->setToolTip({});
    // The first poll after the next switch-on then has no state from before the pause to compare
    // with.
    PrevState = 0;
}

void TZarevoZodeWork::CurTestClick() {
    if (m_table.empty()) {
        ui.CurTest->setChecked(false);
    }
}

void TZarevoZodeWork::Edit2Change() {
    const std::optional<std::uint32_t> interval =
        convertedOrThrow(parsePollInterval(ui.Edit2->text().toStdString()));
    // An edit that leaves the same number returns early, so the wait already under way is not
    // begun again.
    if (!interval || *interval == m_pollCountdown.interval()) {
        return;
    }
    m_pollCountdown.setInterval(*interval);
    startTimer1Run();
}

// A timeout ends one run, not always the whole interval. The interval is an unsigned 32-bit number
// while QTimer takes an int, so 3000000000 ms, being above 2147483647, needs more than one run;
// the timeouts before the last only go on to the next run.
void TZarevoZodeWork::Timer1Timer() {
    const bool intervalOver = m_pollCountdown.runEnded();
    // Timer1 repeats by itself, so it is started anew only when the next run has another length.
    // This comes before the poll, so that the time the poll takes is not added to the wait.
    if (m_timer1Enabled && Timer1->interval() != m_pollCountdown.nextRun()) {
        startTimer1Run();
    }
    if (!intervalOver) {
        return;
    }
    const PollResult result =
        runPoll(*m_services.port, BasePort,
                {ui.CheckData->isChecked(), ui.CurTest->isChecked(), ui.EnSnd->isChecked()},
                m_table, {CurState, PrevState, PrevStep, m_run});
    applyPoll(result);
    showPortAccess();
    showAnswer(result.registers);
    recordPoll(result);
}

// The flag is set first because startTimer1Run reads it. The countdown begins afresh: with an
// interval of 1000, switching off after 600 ms and on again waits the full 1000 ms, not the
// remaining 400.
void TZarevoZodeWork::setTimer1Enabled(bool enabled) {
    m_timer1Enabled = enabled;
    m_pollCountdown.restart();
    startTimer1Run();
}

// Tells the switch, not whether Timer1 runs: with interval 0 this is true while the timer stands
// still.
bool TZarevoZodeWork::timer1Enabled() const {
    return m_timer1Enabled;
}

void TZarevoZodeWork::startTimer1Run() {
    // A QTimer at 0 ms would fire at every pass of the event loop; interval 0 means no polls.
    const int run = m_pollCountdown.nextRun();
    if (m_timer1Enabled && run > 0) {
        Timer1->start(run);
    } else {
        // Reached when monitoring is off and also when the interval is 0. In the second case the
        // flag stays set, so a new interval typed into Edit2 starts the polls without another
        // click.
        Timer1->stop();
    }
}

QLineEdit* TZarevoZodeWork::registerBox(RegisterBox box) {
    switch (box) {
    case RegisterBox::WinState:
        return ui.WinState;
    case RegisterBox::WinEmpty:
        return ui.WinEmpty;
    case RegisterBox::WinCH:
        return ui.WinCH;
    case RegisterBox::WinCL:
        return ui.WinCL;
    case RegisterBox::WinTest:
        return ui.WinTest;
    case RegisterBox::WinStep:
        return ui.WinStep;
    case RegisterBox::WinErr:
        return ui.WinErr;
    case RegisterBox::WinData:
        return ui.WinData;
    }
    // Keeps the result a real box even for a value outside the enumeration, since applyPoll uses
    // the pointer without a check.
    return ui.WinState;
}

// Changes only what the result names: a box that is not listed keeps its text, and LabStep and the
// selection stay as they are when the result has nothing for them. The two tooltips are replaced
// every time.
void TZarevoZodeWork::applyPoll(const PollResult& result) {
    for (const BoxText& box : result.boxes) {
        registerBox(box.box)->setText(QString::fromStdString(box.text));
    }
    ui.WinState->setToolTip(QString::fromStdString(result.stateBitNames));
    ui.WinErr->setToolTip(QString::fromStdString(result.errorBitNames));
    if (result.labStep) {
        ui.LabStep->setText(QString::fromStdString(*result.labStep));
    }
    if (result.selection == SelectionAction::Clear) {
        m_table.setSelectedIndex(-1);
    } else if (result.selection == SelectionAction::Select) {
        m_table.setSelectedIndex(result.selectIndex);
    }
    if (result.untickCurTest) {
        ui.CurTest->setChecked(false);
    }
    for (const std::string& message : result.logMessages) {
        AddToLog(QString::fromStdString(message));
    }
    if (result.sound) {
        m_services.sound->play(QString::fromStdString(*result.sound));
    }
}

void TZarevoZodeWork::setUpPortAccess() {
    m_accessNotice = std::make_unique<AccessNotice>(
        *ui.GroupBox7, *this, *m_services.messages, [this](const QString& line) { AddToLog(line); },
        m_services.onLive);
    m_channelMenu = new QMenu(this);
    m_channelMenu->setObjectName(QStringLiteral("ChannelMenu"));
    ui.GroupBox7->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.GroupBox7, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                runGuarded(*m_services.messages, this,
                           [this, position] { GroupBox7ContextPopup(position); });
            });
    // One connection to the menu serves all its entries, so refilling the menu needs no new ones.
    // Each entry carries its channel ID as data, and a property tells whether it opens a window or
    // switches this one.
    connect(m_channelMenu, &QMenu::triggered, this, [this](QAction* entry) {
        const std::string id = entry->data().toString().toStdString();
        if (entry->property(kNewWindowProperty).toBool()) {
            runGuarded(*m_services.messages, this, [this, id] { watchInNewWindow(id); });
        } else {
            runGuarded(*m_services.messages, this, [this, id] { chooseChannel(id); });
        }
    });
}

bool TZarevoZodeWork::restartPortAccess() {
    m_accessNotice->restarted();
    return openChannel();
}

void TZarevoZodeWork::showPortAccess() {
    const PortAccessStatus status = m_services.port->accessStatus();
    QString watched;
    if (status.state == PortAccessState::On) {
        watched =
            m_services.simulation.isEmpty()
                ? watchedChannelText(m_services.channels ? m_services.channels->chosenChannel()
                                                         : std::string())
                : QStringLiteral("the ") + simulatedDriveText(m_services.simulation);
    }
    m_accessNotice->show(status, watched);
}

void TZarevoZodeWork::showAnswer(const RegisterRow& registers) {
    // The simulated drive always answers, as it plays what a drive answered.
    if (!m_services.simulation.isEmpty()) {
        return;
    }
    const QString watched = watchedChannelText(
        m_services.channels ? m_services.channels->chosenChannel() : std::string());
    m_accessNotice->showAnswer(m_services.port->accessStatus(), registers, watched);
}

void TZarevoZodeWork::GroupBox7ContextPopup(const QPoint& position) {
    if (!m_services.channels) {
        return;
    }
    // The list is asked for anew each time: channels come and go as drivers bind and unbind.
    fillChannelMenu(*m_channelMenu, m_services.channels->listChannels(),
                    m_services.channels->chosenChannel(),
                    {othersWatching(), m_services.starter != nullptr});
    // popup returns at once; the choice arrives later through the menu's triggered signal.
    m_channelMenu->popup(ui.GroupBox7->mapToGlobal(position));
}

// The new channel is claimed while the old lock is still held, so a refusal leaves this window as
// it was. If the switch then does not happen, the new claim is dropped on return.
void TZarevoZodeWork::chooseChannel(const std::string& id) {
    if (!m_services.channels || id == m_services.channels->chosenChannel()) {
        return;
    }
    // A channel that another window watches is not taken from it: this window keeps its own.
    std::unique_ptr<ChannelLock> claimed;
    if (!claimChannel(id, claimed, false)) {
        return;
    }
    const Status chosen = m_services.channels->chooseChannel(id);
    // The channel in force decides, not the status: a choice that is used but cannot be kept for
    // the next start is a failure too, and it still needs the whole switch before its error is
    // shown.
    if (m_services.channels->chosenChannel() == id) {
        // Another channel is another drive: its first poll compares with nothing, as after
        // switching on.
        PrevState = 0;
        m_run = {};
        // The driver is closed before the old lock is replaced, so the old channel is no longer in
        // use when others may take it. With the new lock in place, openChannel finds its key
        // matching and does not claim again.
        m_services.port->CloseDriver();
        m_channelLock = std::move(claimed);
        noteChannelSwitch();
        restartPortAccess();
        if (ui.MonOnOff->isChecked()) {
            showPortAccess();
        }
        updateChannelCaption();
    }
    if (!chosen) {
        showErrorBox(*m_services.messages, this, QString::fromStdString(chosen.error()));
    }
}

} // namespace scandeck
