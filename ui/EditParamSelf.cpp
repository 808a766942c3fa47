/*
 * Edits eight texts of the caller in line edits: they are read on opening and on reload, and
 * written back only by OK. Button clicks go through one guard, so an exception ends in an error
 * box instead of reaching Qt's event loop. Text i belongs to edit i of fields(), and both copying
 * loops rely on that pairing.
 */
#include "EditParamSelf.h"

#include "ErrorBox.h"
#include "ScreenPlacement.h"

#include <QKeyEvent>
#include <QPushButton>

namespace scandeck {

namespace {

// Designed position on the screen, top-left of the window.
constexpr int kDesignedLeft = 140;
constexpr int kDesignedTop = 244;

} // namespace

TEditParam::TEditParam(const ExchangeTexts& texts, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_texts(texts),
      m_boxes(boxes) {
    ui.setupUi(this);
    // After setupUi the size is the designed one, and it is frozen here.
    setFixedSize(size());
    move(kDesignedLeft, kDesignedTop);
    // Follows move(), since it corrects the position just set.
    keepInsideScreen(*this);
    connect(ui.OKBut, &QPushButton::clicked, this, [this] { guarded(&TEditParam::OKButClick); });
    connect(ui.CanselBut, &QPushButton::clicked, this,
            [this] { guarded(&TEditParam::CanselButClick); });
    connect(ui.ReLoadBut, &QPushButton::clicked, this,
            [this] { guarded(&TEditParam::ReLoadButClick); });
    FormCreate();
}

void TEditParam::FormCreate() {
    const std::array<QLineEdit*, kFieldCount> edits = fields();
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        edits[i]->setText(*m_texts[i]);
    }
    ui.EditID->setFocus();
    ui.EditID->selectAll();
}

void TEditParam::OKButClick() {
    const std::array<QLineEdit*, kFieldCount> edits = fields();
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        *m_texts[i] = edits[i]->text();
    }
    accept();
}

void TEditParam::CanselButClick() {
    reject();
}

void TEditParam::ReLoadButClick() {
    FormCreate();
}

void TEditParam::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject() on this key; accepting the event without passing it on keeps the
    // dialog open.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TEditParam::guarded(void (TEditParam::*handler)()) {
    runGuarded(m_boxes, this, [this, handler] { (this->*handler)(); });
}

std::array<QLineEdit*, TEditParam::kFieldCount> TEditParam::fields() const {
    // The order must match that of ExchangeTexts.
    return {ui.EditID, ui.EditP1, ui.EditP2, ui.EditP3, ui.EditP4, ui.EditP5, ui.EditP6, ui.EditP7};
}

} // namespace scandeck
