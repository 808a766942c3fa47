#pragma once

#include "ui_AboutForm.h"

#include <QDialog>

namespace scandeck {

/// The About box: what the program is and who made it. Made for one modal run.
class TAbout : public QDialog {
    Q_OBJECT

public:
    /// A box from its form, with no owner unless `parent` is given.
    explicit TAbout(QWidget* parent = nullptr);

    /// A character key typed in the box: Esc closes it, every other key does nothing.
    void FormKeyPress(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Ui::TAbout ui;
};

} // namespace scandeck
