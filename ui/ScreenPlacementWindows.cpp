#include "ScreenPlacement.h"

#include <QScreen>
#include <QWidget>
#include <cmath>
#include <windows.h>

namespace scandeck {

namespace {

// Device pixels as the window's own, rounded away from zero so that the frame lands inside.
int inWindowPixels(int devicePixels, qreal ratio) {
    const double scaled = std::ceil(std::abs(devicePixels) / ratio);
    return static_cast<int>(devicePixels < 0 ? -scaled : scaled);
}

} // namespace

QPoint shiftIntoScreen(QWidget& window) {
    // The frame as the system draws it, in device pixels, against the monitor's work area.
    const auto handle = reinterpret_cast<HWND>(window.winId());
    RECT frame{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetWindowRect(handle, &frame) == 0 ||
        GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor) == 0) {
        const QScreen* screen = window.screen();
        return screen == nullptr ? QPoint()
                                 : shiftInto(window.frameGeometry(), screen->availableGeometry());
    }
    const RECT& work = monitor.rcWork;
    const QPoint device =
        shiftInto(QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1)),
                  QRect(QPoint(work.left, work.top), QPoint(work.right - 1, work.bottom - 1)));
    const qreal ratio = window.devicePixelRatioF();
    return {inWindowPixels(device.x(), ratio), inWindowPixels(device.y(), ratio)};
}

} // namespace scandeck
