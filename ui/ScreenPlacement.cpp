#include "ScreenPlacement.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace scandeck {

namespace {

class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // At Show the native window exists, and with it a first measure of its frame; the
        // system may draw the frame larger for the screen's scaling once the window is on it,
        // so the window is fitted again when the events of its showing are done.
        if (watched == &m_window && event->type() == QEvent::Show) {
            fitInsideScreen(m_window);
            QTimer::singleShot(0, &m_window, [this] { fitInsideScreen(m_window); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

// How far a span at `start` of `length` moves into [first, first + room).
int shiftOfSpan(int start, int length, int first, int room) {
    return std::max(first, std::min(start, first + room - length)) - start;
}

} // namespace

void keepInsideScreen(QWidget& window) {
    new ScreenKeeper(window);
}

QPoint shiftInto(const QRect& frame, const QRect& area) {
    return {shiftOfSpan(frame.left(), frame.width(), area.left(), area.width()),
            shiftOfSpan(frame.top(), frame.height(), area.top(), area.height())};
}

void fitInsideScreen(QWidget& window) {
    const QPoint shift = shiftIntoScreen(window);
    if (!shift.isNull()) {
        window.move(window.pos() + shift);
    }
}

} // namespace scandeck
