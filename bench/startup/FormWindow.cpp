// The main window's designed controls alone, in the window's font: no list model, catalogue,
// port helper or handlers. It is the floor of the editor's start-up in scripts/startup-bench.sh:
// what any program that shows this window pays before it does anything of its own.
#include "CloseOnceExposed.h"
#include "ui_ZarevoZode.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    QWidget window;
    Ui_TZarevoZodeWork form;
    form.setupUi(&window);
    window.setFixedSize(592, 391);
    window.show();
    closeOnceExposed(window);
    return QApplication::exec();
}
