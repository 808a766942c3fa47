#pragma once

#include "PortReader.h"

#include <QString>
#include <QTime>
#include <memory>

class QWidget;

namespace scandeck {
class PollRecordWriter;
}

/// Chooses module files; the real one shows Qt's file dialogs.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    /// File to read, or an empty text when the user cancels.
    virtual QString chooseOpenFile(QWidget* parent, const QString& filter) = 0;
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

/// Everything outside the process that the main window touches; tests hand it fakes.
struct WindowServices {
    std::shared_ptr<scandeck::PortReader> port;
    std::shared_ptr<SoundPlayer> sound;
    std::shared_ptr<FileChooser> files;
    std::shared_ptr<MessageBoxes> messages;
    std::shared_ptr<Clock> clock;
    /// Where every poll is recorded (--record FILE); none when the run is not recorded.
    std::shared_ptr<scandeck::PollRecordWriter> record;
    /// Folder of the running executable, with a trailing separator.
    QString executableDir;
};

/// The real services for the editor running from `executableDir`.
WindowServices makeDefaultServices(const QString& executableDir);
