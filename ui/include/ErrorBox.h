#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace scandeck {

class MessageBoxes;

/// The text the standard error box shows for `message`: a full stop is added when it ends in a
/// letter or digit.
QString errorBoxText(const QString& message);

/// Shows `message` in the standard error box of `boxes`, with the full-stop rule applied.
void showErrorBox(MessageBoxes& boxes, QWidget* parent, const QString& message);

/// Runs `body` so that no exception leaves it: a std::exception shows its message in the
/// standard error box, any other exception an empty one.
void runGuarded(MessageBoxes& boxes, QWidget* parent, const std::function<void()>& body);

} // namespace scandeck
