#pragma once

#include "ChannelList.h"
#include "EditorOptions.h"
#include "PortReader.h"
#include "Result.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace scandeck {

class PollRecordWriter;

/// Chooses module files; the real one shows Qt's file dialogs.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    /// File to read, starting in `folder`, or an empty text when the user cancels.
    virtual QString chooseOpenFile(QWidget* parent, const QString& folder,
                                   const QString& filter) = 0;
    /// File to write, starting in `folder`; `defaultSuffix` is added to a name typed without
    /// one and an existing file is replaced without a question. Empty when the user cancels.
    virtual QString chooseSaveFile(QWidget* parent, const QString& folder, const QString& filter,
                                   const QString& defaultSuffix) = 0;
};

/// Message boxes, always plain text, captioned with the application's title.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    /// A plain message with an OK button.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    /// The standard error box: error icon, the text as given.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    /// An information box: information icon, an OK button. Shown as a plain message unless a
    /// kind of boxes draws it otherwise.
    virtual void showInformation(QWidget* parent, const QString& text) {
        showMessage(parent, text);
    }
};

/// The local time of day.
class Clock {
public:
    virtual ~Clock() = default;
    /// Now, as local time of day.
    virtual QTime now() = 0;
};

/// Plays a WAV file by bare name without holding up the caller.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    /// Starts playing `bareName`; a file that cannot be played gives the default beep.
    virtual void play(const QString& bareName) = 0;
};

/// The channels that port access can watch, and the one it watches.
class PortChannels {
public:
    virtual ~PortChannels() = default;
    /// The channels that the port helper lists, or why they cannot be listed.
    virtual Result<std::vector<ListedChannel>> listChannels() = 0;
    /// The ID of the channel watched; empty for the default one, whose command block is 0x170.
    virtual std::string chosenChannel() const = 0;
    /// Watches channel `id` (empty: the default) from the port reader's next OpenDriver on, and
    /// keeps the choice for the next start. A Failure when `id` is no channel ID (nothing then
    /// changes), or when the choice is used but cannot be kept.
    virtual Status chooseChannel(const std::string& id) = 0;
};

/// Starts another editor, as "Watch in a new window" does.
class EditorStarter {
public:
    virtual ~EditorStarter() = default;
    /// Starts the editor's program anew with `arguments`, not waiting for it; a Failure when it
    /// cannot be started.
    virtual Status startEditor(const QStringList& arguments) = 0;
};

/// Everything outside the process that the main window touches; tests hand it fakes.
struct WindowServices {
    std::shared_ptr<PortReader> port;
    /// The port reader's channels; none: the default channel only, and no choice.
    std::shared_ptr<PortChannels> channels;
    /// The scenario file of the simulated drive that the port reader reads (--simulate); empty
    /// when the port reader watches a channel.
    QString simulation;
    std::shared_ptr<SoundPlayer> sound;
    std::shared_ptr<FileChooser> files;
    std::shared_ptr<MessageBoxes> messages;
    std::shared_ptr<Clock> clock;
    /// Where every poll is recorded (--record FILE); none when the run is not recorded.
    std::shared_ptr<PollRecordWriter> record;
    /// Where the save dialogs start until a module or log is saved elsewhere (--files); empty:
    /// the home folder.
    QString filesFolder;
    /// The Log page's first line (--note); empty: none.
    QString note;
    /// The editor runs on ScanDeck Live: its messages give the advice that can be followed
    /// there (a boot entry, a firmware setting), never a command or a package.
    bool onLive = false;
    /// Folder of the running executable, with a trailing separator.
    QString executableDir;
    /// The user's own catalogue file, read in place of the one in executableDir when it exists;
    /// empty: only that one.
    QString userCatalogue;
    /// Whether the window's place is given by whoever starts it (Qt's -geometry), as the live
    /// system's session places its windows side by side; otherwise it takes its designed place.
    bool placed = false;
    /// Folder of the channel locks that keep two editors off one channel; empty: no locks.
    std::string lockFolder;
    /// Starts the editors of "Watch in a new window"; none: no new windows.
    std::shared_ptr<EditorStarter> starter;
    /// The folder in which the records of new windows go, with a trailing separator; empty
    /// when this run is not recorded.
    QString recordFolder;
};

/// The real services for the editor running from `executableDir` with the command-line
/// `options`; the port helper is looked for beside the editor.
WindowServices makeDefaultServices(const QString& executableDir, const EditorOptions& options = {});

} // namespace scandeck
