#include "HexLineEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <memory>

namespace scandeck {

namespace {

// A key that types a character, as opposed to a shortcut (Ctrl+C, Ctrl+Z ...) or an editing key.
// Delete carries the text "\x7f" on some platforms but is an editing key like the arrows.
bool typesCharacter(const QKeyEvent& event) {
    return !event.text().isEmpty() && event.key() != Qt::Key_Delete &&
           (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) == 0;
}

std::size_t toSize(int value) {
    return value < 0 ? 0 : static_cast<std::size_t>(value);
}

int toInt(std::size_t value) {
    return static_cast<int>(value);
}

// The Paste entry of the standard context menu. Newer Qt names it; Qt 6.4 only captions it, in
// QLineEdit's translation context, followed by a tab and the shortcut.
QAction* findPasteAction(const QMenu& menu) {
    const QString caption = QLineEdit::tr("&Paste");
    for (QAction* action : menu.actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(QLatin1Char('\t'), 0, 0) == caption) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

HexLineEdit::HexLineEdit(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void HexLineEdit::pasteFiltered(QClipboard::Mode mode) {
    if (isReadOnly()) {
        return;
    }
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    applyFieldState(hexFieldPaste(fieldState(), pasted.toStdU16String()));
}

void HexLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        pasteFiltered();
        event->accept();
        return;
    }
    if (typesCharacter(*event)) {
        // Every typed character is handled here, also the ones the filter drops (Enter, Esc),
        // so none reaches the dialog.
        HexFieldState state = fieldState();
        for (const char32_t typed : event->text().toUcs4()) {
            state = hexFieldKeyPress(state, typed);
        }
        applyFieldState(state);
        event->accept();
        return;
    }
    // Any other key may still be an editing key or a shortcut, which Qt tells by key and
    // modifiers alone. Without its text it cannot insert a character past the filter, as
    // QLineEdit otherwise does for keys held with Meta or Ctrl+Alt (AltGr).
    QKeyEvent withoutText(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                          event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                          event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&withoutText);
    event->setAccepted(withoutText.isAccepted());
}

void HexLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        if (QGuiApplication::clipboard()->supportsSelection()) {
            pasteFiltered(QClipboard::Selection);
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        selectAll();
    }
}

void HexLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (QAction* paste = findPasteAction(*menu)) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { pasteFiltered(); });
    }
    menu->exec(event->globalPos());
}

HexFieldState HexLineEdit::fieldState() const {
    HexFieldState state;
    state.text = text().toStdU16String();
    state.cursor = toSize(cursorPosition());
    if (hasSelectedText()) {
        state.selectionStart = toSize(selectionStart());
        state.selectionLength = toSize(selectionLength());
    } else {
        state.selectionStart = state.cursor;
    }
    return state;
}

void HexLineEdit::applyFieldState(const HexFieldState& state) {
    const QString next = QString::fromStdU16String(state.text);
    if (next != text()) {
        // Replacing through insert() keeps the change on the field's undo stack.
        selectAll();
        insert(next);
    }
    setCursorPosition(toInt(state.cursor));
    if (state.selectionLength > 0) {
        setSelection(toInt(state.selectionStart), toInt(state.selectionLength));
    }
}

} // namespace scandeck
