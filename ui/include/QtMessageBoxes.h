#pragma once

#include "Services.h"

namespace scandeck {

/// The application's title: the executable's file name cut before its first full stop.
QString applicationTitle(const QString& executablePath);

/// Message boxes of Qt, built by hand so that every text shows as plain text.
class QtMessageBoxes : public MessageBoxes {
public:
    void showMessage(QWidget* parent, const QString& text) override;
    void showError(QWidget* parent, const QString& text) override;
    void showInformation(QWidget* parent, const QString& text) override;
};

} // namespace scandeck
