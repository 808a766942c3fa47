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
//
// The menu is kept until the next one opens, never deleted when it closes: the action's slot
// runs inside the menu's own mouse or key handler, and a native file dialog that it opens runs
// a message loop of its own, which delivers deferred deletions that Qt's nested event loops
// hold back. A menu deleted there would leave its handler running on a deleted object.
class StandardMenuExtension : public QObject {
public:
    StandardMenuExtension(QPlainTextEdit& log, QAction& action)
        : QObject(&log), m_log(log), m_action(&action) {
        log.installEventFilter(this);
        log.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu || m_action.isNull() ||
            (watched != &m_log && watched != m_log.viewport())) {
            return QObject::eventFilter(watched, event);
        }
        // The last menu has closed (a modal dialog opened from it keeps the context menu from
        // the box until it is closed): it goes once this event is handled.
        if (m_menu) {
            m_menu->deleteLater();
        }
        m_menu = m_log.createStandardContextMenu(); // the box is its parent
        m_menu->addSeparator();
        m_menu->addAction(m_action.data());
        m_menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    QPlainTextEdit& m_log;
    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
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
