#include "ErrorBox.h"

#include "Services.h"

#include <exception>

namespace scandeck {

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().isLetterOrNumber()) {
        return message + QLatin1Char('.');
    }
    return message;
}

void showErrorBox(MessageBoxes& boxes, QWidget* parent, const QString& message) {
    boxes.showError(parent, errorBoxText(message));
}

void runGuarded(MessageBoxes& boxes, QWidget* parent, const std::function<void()>& body) {
    QString message;
    try {
        body();
        return;
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message.clear();
    }
    // The box opens outside the catch blocks so that a failure inside it is not nested in one.
    showErrorBox(boxes, parent, message);
}

} // namespace scandeck
