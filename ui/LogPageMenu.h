#pragma once

#include <QByteArray>

class QAction;
class QPlainTextEdit;

namespace scandeck {

/// Adds `action`, below a separator, to the standard context menu of `log` each time the menu
/// opens, by the mouse or by the keyboard. The action stays with its owner.
void addToStandardMenu(QPlainTextEdit& log, QAction& action);

/// The lines of `log` as a text file: each line in UTF-8, exactly as the box holds it, ended by a
/// line feed; nothing for an empty log.
QByteArray logFileBytes(const QPlainTextEdit& log);

} // namespace scandeck
