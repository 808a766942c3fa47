// A bare Qt Widgets window of the editor's size: what Qt itself costs, for context beside the
// editor and its form in scripts/startup-bench.sh.
#include "CloseOnceExposed.h"

#include <QApplication>

using scandeck::closeOnceExposed;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(592, 391);
    window.show();
    closeOnceExposed(window);
    return QApplication::exec();
}
