// The main window's designed controls alone, in the window's font: no list model, catalogue,
// port helper or handlers. Between the bare window and the editor, it shows how much of the
// editor's start-up the form itself takes.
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
