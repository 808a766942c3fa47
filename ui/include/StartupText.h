#pragma once

#include <QString>

namespace scandeck {

/// What the editor says before its window opens.
enum class StartupText {
    Printed, ///< asked for: the help or the version
    Error,   ///< why the editor cannot start
};

/// Says `text` (one or more whole lines) where the user who started the editor sees it: on its
/// standard output or error on Linux; on Windows there too when they lead to a console or a file,
/// else, for a window program started from the desktop, in a message box.
void sayBeforeWindow(StartupText kind, const QString& text);

/// The text of the message box that says `text` when there is nowhere else to say it: without
/// the last line break, and an error, which starts with the program's name, as the standard
/// error box says it.
QString startupBoxText(StartupText kind, const QString& text);

} // namespace scandeck
