#include "ScreenPlacement.h"

#include <QEvent>
#include <QScreen>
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
        // At Show the native window exists, and with it the frame's size.
        if (watched == &m_window && event->type() == QEvent::Show) {
            fitInsideScreen(m_window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

// The start of a span of `length` moved as little as needed into [first, first + room).
int fitted(int start, int length, int first, int room) {
    return std::max(first, std::min(start, first + room - length));
}

} // namespace

void keepInsideScreen(QWidget& window) {
    new ScreenKeeper(window);
}

void fitInsideScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (area.contains(frame)) {
        return;
    }
    window.move(fitted(frame.left(), frame.width(), area.left(), area.width()),
                fitted(frame.top(), frame.height(), area.top(), area.height()));
}

} // namespace scandeck
