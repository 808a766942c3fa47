#pragma once

#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace scandeck {

/// Closes `window` as soon as it is exposed (and so painted), for the start-up benchmark: the
/// editor with SCANDECK_EXIT_AFTER_SHOW=1 and the programs it is measured against. A
/// zero-interval timer runs once per pass of the event loop; the expose arrives in a later pass
/// than show(), so closing from a plain single shot would beat the first paint. Header-only, so
/// the bare window needs nothing of this library.
inline void closeOnceExposed(QWidget& window) {
    auto* check = new QTimer(&window);
    QObject::connect(check, &QTimer::timeout, &window, [&window] {
        if (window.windowHandle()->isExposed()) {
            window.close();
        }
    });
    check->start(0);
}

} // namespace scandeck
