#pragma once

#include "ModuleIo.h"
#include "MonitorPoll.h"
#include "PollInterval.h"
#include "RecordNotes.h"
#include "ScriptTable.h"
#include "ScriptTableModel.h"
#include "Services.h"
#include "TestCatalogue.h"
#include "ui_ZarevoZode.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QTimer;

namespace scandeck {

class AccessNotice;
class ChannelLock;
struct ChannelWatcher;

/// The main window: the script list, the monitoring panel and the event log.
class TZarevoZodeWork : public QWidget {
    Q_OBJECT

public:
    /// Builds the window from its form and runs FormCreate; `services` reach the outside world.
    explicit TZarevoZodeWork(WindowServices services, QWidget* parent = nullptr);
    ~TZarevoZodeWork() override;

    // Fields the other windows and the monitor use, by their fixed names.
    QString IniFileName;
    std::int32_t BasePort = 0;
    std::uint8_t CurState = 0;
    std::uint8_t PrevState = 0;
    std::uint8_t PrevStep = 0;
    QString ParamID;
    QString ParamP1;
    QString ParamP2;
    QString ParamP3;
    QString ParamP4;
    QString ParamP5;
    QString ParamP6;
    QString ParamP7;

    /// The script the list shows.
    ScriptTable& scriptTable() { return m_table; }
    /// The header of the last successful load.
    const ModuleHeader& moduleHeader() const { return m_header; }
    /// The boxes the window shows its messages and errors in, also for the dialogs it opens.
    MessageBoxes& messageBoxes() { return *m_services.messages; }
    /// Appends a time-stamped line to the log while "Enabled logging" is ticked.
    void AddToLog(const QString& message);

    // Start and end (ZarevoZode.cpp).
    void FormCreate();
    void FormClose();
    void ExitButClick();
    void AboutButClick();
    void ListView1Click();
    void ListView1KeyDown();
    void ListView1KeyPress();

    // Loading and saving (ZarevoZodeFiles.cpp).
    void Fromfile1Click();
    void Tofile1Click();
    /// Loads `fileName` as Load -> From file does once its dialog has given the name: the same
    /// checks, log lines and boxes. For a module named on the command line or dropped.
    void openModuleFile(const QString& fileName);

    // Editing (ZarevoZodeEditing.cpp).
    void Edit1Click();
    void NOP1Click();
    void Marktodelete1Click();
    void Unmark1Click();
    void Deletefrommodule2Click();
    void Before1Click();
    void Past1Click();
    void Clear1Click();

    // Monitoring (ZarevoZodeMonitoring.cpp).
    void MonOnOffClick();
    void CurTestClick();
    void Edit2Change();
    void Timer1Timer();
    /// Enables or disables the poll timer (Timer1), keeping its interval.
    void setTimer1Enabled(bool enabled);
    /// Whether the poll timer is enabled (it may still tick never, at interval 0).
    bool timer1Enabled() const;
    /// Opens the channel menu of the monitoring group at `position` in GroupBox7.
    void GroupBox7ContextPopup(const QPoint& position);

    // Several windows (ZarevoZodeWatch.cpp).
    /// Starts another editor that watches channel `id` (empty: the default).
    void watchInNewWindow(const std::string& id);
    /// Names the channel after the caption when it is not the default one or when other windows
    /// watch channels; a lone window on the default channel keeps its caption.
    void updateChannelCaption();

    // Keeping the run (ZarevoZodeRecord.cpp).
    void SaveLogAsClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// A module file dragged over the window is taken; dropped, it is loaded.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Appends a time-stamped line to the log, ticked or not.
    void writeLogLine(const QString& message);

    /// Runs `handler` so that no exception leaves it: a failure shows the standard error box.
    void guarded(void (TZarevoZodeWork::*handler)());
    /// The list's mouse events on its rows' viewport: selection beside the rows, click, edit.
    void listViewportEvent(const QEvent& event);
    /// The list's key events; true when the event is used up (Space toggles the mark).
    bool listKeyEvent(const QEvent& event);

    // The steps of the constructor, in their order.
    /// Registers the resources and the messages' plural forms and gives the application the
    /// design's font, before the form.
    void prepareApplication();
    /// Makes the list show m_table through its model, in the list's own look.
    void setUpScriptList();
    /// The version's red text and a selection that stays marked in an inactive list.
    void applyPalettes();
    /// Creates Timer1, the poll timer, disabled.
    void setUpTimer1();
    /// Creates PopupMenu1, the list's menu.
    void buildPopupMenu();
    /// The fields' values at the start.
    void initialiseFields();
    /// Connects the controls, the menu and Timer1 to their handlers.
    void connectHandlers();
    /// Has the list drawn anew whenever the catalogue file changes (after FormCreate).
    void watchCatalogue();
    /// The catalogue read: the user's own when there is one, else IniFileName beside the
    /// program.
    QString catalogueFile() const;

    /// The list's row colour: the catalogue's colour of the row's ID; a colour that cannot be
    /// read is told in the standard error box once, after the paint that met it.
    ScriptTableModel::RowColour rowColourLookup();
    /// The catalogue's description lookup, for the operations that fill in descriptions.
    DescribeFn describer() const;

    Ui::TZarevoZodeWork ui;
    WindowServices m_services;
    ScriptTable m_table;
    ModuleHeader m_header{};
    std::unique_ptr<TestCatalogue> TestsIni;
    // Members go in the reverse order of their declaration: the model (with the selection
    // sync it owns) points into m_table and TestsIni, so it is declared after them.
    std::unique_ptr<ScriptTableModel> m_model;
    QMenu* PopupMenu1 = nullptr;
    QTimer* Timer1 = nullptr;

    // Modules (ZarevoZodeFiles.cpp).
    /// Folder of the last module loaded or saved in this run; empty before the first.
    QString m_moduleFolder;
    /// Reads `fileName` into the list, as Fromfile1Click does once a name is chosen.
    void loadModuleFile(const QString& fileName);
    /// Where the module dialogs open: the program's folder when the user can make a file
    /// there, else the folder of the last module loaded or saved, else --files, else the
    /// user's documents.
    QString moduleDialogFolder() const;
    /// Where the log's save dialog starts before a log is saved: --files, else the home folder.
    QString filesFolder() const;

    // Monitoring state (ZarevoZodeMonitoring.cpp).
    bool m_timer1Enabled = false;
    PollCountdown m_pollCountdown;
    /// What the run analysis keeps between polls, over switch-offs too; a new channel starts it
    /// afresh.
    RunState m_run;
    /// Starts Timer1 for the next run of the poll interval, or stops it (disabled or 0 ms).
    void startTimer1Run();
    /// The register box that shows `box`.
    QLineEdit* registerBox(RegisterBox box);
    /// Applies one poll's results to the controls, the log and the sound.
    void applyPoll(const PollResult& result);

    // Port access and its channel (ZarevoZodeMonitoring.cpp).
    std::unique_ptr<AccessNotice> m_accessNotice;
    QMenu* m_channelMenu = nullptr;
    /// Makes the access notice and the channel menu of the monitoring group.
    void setUpPortAccess();
    /// Starts port access anew; its next failure is told again. False when another window
    /// watches the channel, and access stays closed.
    bool restartPortAccess();
    /// Tells when no drive answers on the watched channel.
    void showAnswer(const RegisterRow& registers);
    /// Shows the port reader's access in the window, telling a new failure.
    void showPortAccess();
    /// Watches channel `id` (empty: the default) from now on.
    void chooseChannel(const std::string& id);

    // Several windows (ZarevoZodeWatch.cpp).
    /// The lock on the channel watched, while this window watches one.
    std::unique_ptr<ChannelLock> m_channelLock;
    /// The caption of the form, before a channel is named after it.
    QString m_fixedCaption;
    /// Whether the caption and the log name the channel.
    bool m_namesChannel = false;
    /// Whether the log has named the channel.
    bool m_logNamedChannel = false;
    QTimer* m_captionTimer = nullptr;
    /// Starts the caption's updates as windows come and go.
    void setUpChannelCaption();
    /// Opens port access for the channel chosen, after taking its lock; false when another
    /// window watches it (said in `tell`'s way: at once, or after the handler when deferred).
    bool openChannel(bool deferTelling = false);
    /// Takes the lock of channel `id` into `lock`; false when another window holds it, which is
    /// then told. Without a lock folder there is nothing to take and it is true.
    bool claimChannel(const std::string& id, std::unique_ptr<ChannelLock>& lock, bool deferTelling);
    /// Tells that `watcher` watches channel `id` and that monitoring stays off here.
    void tellWatchedElsewhere(const std::string& id, const ChannelWatcher& watcher,
                              bool deferTelling);
    /// How the caption and the log name what this window watches.
    QString watchedName() const;
    /// The channels that other windows watch now.
    std::vector<ChannelWatcher> othersWatching() const;
    /// Says in the log and the record that channel `id` is watched from now on.
    void noteChannelSwitch();
    // Keeping the run (ZarevoZodeRecord.cpp).
    QAction* m_saveLogAs = nullptr;
    /// Folder of the last log saved.
    QString m_logFolder;
    /// Creates the "SaveLogAs" action and adds it to the Log page's standard menu.
    void buildLogPageMenu();
    /// Whether the record's last line says that port access is off.
    bool m_recordSaidAccessOff = false;
    /// What the record's first line names as polled: the channel or the simulated drive.
    std::string recordedSource() const;
    /// Appends the poll to the record, when there is one; a failure is said once.
    void recordPoll(const PollResult& result);
    /// Who switches monitoring at this moment: the Edit command while it switches it off.
    SwitchedBy m_monitoringSwitchedBy = SwitchedBy::User;
    /// Notes in the record, when there is one, that monitoring was switched on or off and who
    /// did it, so that the record's gaps are explained.
    void recordSwitch(bool on);
    /// Says the record's failure, once: the writer stops at its first.
    void sayIfNotRecorded(const Status& written);
};

/// The one main window, for the windows and code outside its own handlers.
extern TZarevoZodeWork* ZarevoZodeWork;

} // namespace scandeck
