#pragma once

#include <QTimer>
#include <QWidget>
#include <QWindow>

/// Ends the start-up programs as soon as `window` is exposed (and so painted), the way the editor
/// does with SCANDECK_EXIT_AFTER_SHOW=1. A zero-interval timer runs once per pass of the event
/// loop; the expose arrives in a later pass than show(), so closing from a plain single shot
/// would beat the first paint.
inline void closeOnceExposed(QWidget& window) {
    auto* check = new QTimer(&window);
    QObject::connect(check, &QTimer::timeout, &window, [&window] {
        if (window.windowHandle()->isExposed()) {
            window.close();
        }
    });
    check->start(0);
}
