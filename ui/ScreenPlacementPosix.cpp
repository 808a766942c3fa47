#include "ScreenPlacement.h"

#include <QScreen>
#include <QWidget>

namespace scandeck {

QPoint shiftIntoScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    return screen == nullptr ? QPoint()
                             : shiftInto(window.frameGeometry(), screen->availableGeometry());
}

} // namespace scandeck
