#pragma once

#include "ui_EditParamSelf.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstddef>

class QLineEdit;

namespace scandeck {

class MessageBoxes;

/// The parameter editor: the ID and P1 ... P7 of one step as hexadecimal texts, exchanged with
/// the main window's texts ParamID ... ParamP7.
class TEditParam : public QDialog {
    Q_OBJECT

public:
    /// Number of fields: ID, P1 ... P7.
    static constexpr std::size_t kFieldCount = 8;
    /// The exchange texts the dialog reads on opening and ReLoad and writes on OK.
    using ExchangeTexts = std::array<QString*, kFieldCount>;

    /// A dialog on the given exchange texts, which must outlive it; its buttons' failures are
    /// shown by `boxes`, which must outlive it too.
    TEditParam(const ExchangeTexts& texts, MessageBoxes& boxes, QWidget* parent = nullptr);

    /// Fills the fields from the exchange texts and selects all of EditID, with the focus in it.
    void FormCreate();
    /// Copies the fields into the exchange texts unchecked and closes.
    void OKButClick();
    /// Closes; the exchange texts stay.
    void CanselButClick();
    /// Fills the fields again as on opening.
    void ReLoadButClick();

protected:
    /// Esc closes nothing: the dialog has no cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<QLineEdit*, kFieldCount> fields() const;
    /// Runs a button's handler so that no exception leaves it for the event loop.
    void guarded(void (TEditParam::*handler)());

    Ui::TEditParam ui;
    ExchangeTexts m_texts;
    MessageBoxes& m_boxes;
};

} // namespace scandeck
