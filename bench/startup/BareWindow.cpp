// The yardstick for the editor's start-up: a bare Qt Widgets window of the editor's size that
// ends as soon as its window is exposed (and so painted), the way the editor does with
// SCANDECK_EXIT_AFTER_SHOW=1.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(592, 391);
    window.show();
    // A zero-interval timer runs once per pass of the event loop; the expose arrives in a
    // later pass than show(), so closing from a plain single shot would beat the first paint.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &window, [&window] {
        if (window.windowHandle()->isExposed()) {
            window.close();
        }
    });
    check.start(0);
    return QApplication::exec();
}
