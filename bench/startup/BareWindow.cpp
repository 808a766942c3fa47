// The yardstick for the editor's start-up: a bare Qt Widgets window of the editor's size.
#include "CloseOnceExposed.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(592, 391);
    window.show();
    closeOnceExposed(window);
    return QApplication::exec();
}
