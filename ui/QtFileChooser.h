#pragma once

#include "Services.h"

namespace scandeck {

/// A file filter for Qt's dialogs: "Binary modules|*.bin|All files|*.*" (description and
/// pattern pairs with ';' between patterns) becomes "Binary modules (*.bin);;All files (*.*)";
/// a filter without '|' is taken as Qt's own form.
QString qtNameFilter(const QString& filter);

/// File choice through Qt's file dialogs.
class QtFileChooser : public FileChooser {
public:
    QString chooseOpenFile(QWidget* parent, const QString& folder, const QString& filter) override;
    QString chooseSaveFile(QWidget* parent, const QString& folder, const QString& filter,
                           const QString& defaultSuffix) override;
};

} // namespace scandeck
