/*
 * Adds an action to a text box's context menu and turns the box's text into bytes for a file. An
 * event filter that the box owns catches the context-menu event, builds the standard menu afresh,
 * appends the action and shows the menu without blocking. The export is separate and only reads
 * the document, block by block.
 */
#include "LogPageMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

namespace scandeck {

namespace {

// Opens the box's own menu with the action added. A right click reaches the viewport, the
// context-menu key the box itself.
class StandardMenuExtension : public QObject {
public:
    StandardMenuExtension(QPlainTextEdit& log, QAction& action)
        : QObject(&log), m_log(log), m_action(&action) {
        log.installEventFilter(this);
        log.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The action is held weakly: once its owner deletes it, the box opens its own menu again.
        if (event->type() != QEvent::ContextMenu || m_action.isNull() ||
            (watched != &m_log && watched != m_log.viewport())) {
            return QObject::eventFilter(watched, event);
        }
        QMenu* menu = m_log.createStandardContextMenu();
        menu->addSeparator();
        menu->addAction(m_action.data());
        // popup() returns at once, so the menu must delete itself on closing; the action is not
        // its child and survives.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    QPlainTextEdit& m_log;
    QPointer<QAction> m_action;
};

} // namespace

void addToStandardMenu(QPlainTextEdit& log, QAction& action) {
    new StandardMenuExtension(log, action);
}

QByteArray logFileBytes(const QPlainTextEdit& log) {
    const QTextDocument& document = *log.document();
    // An empty box still holds one empty block.
    if (document.blockCount() == 1 && document.firstBlock().text().isEmpty()) {
        return {};
    }
    QByteArray bytes;
    // A text "a" followed by an empty last line gives "a\n\n".
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        bytes += block.text().toUtf8();
        bytes += '\n';
    }
    return bytes;
}

} // namespace scandeck
