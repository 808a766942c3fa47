// The main window's designed controls alone, in the fonts that the editor asks for, with the
// same stand-ins: no list model, catalogue, port helper or handlers. It is the floor of the
// editor's start-up in scripts/startup-bench.sh: what any program that shows this window as
// designed pays before it does anything of its own.
#include "CloseOnceExposed.h"
#include "DesignFonts.h"
#include "ui_ZarevoZode.h"

#include <QApplication>

using scandeck::applyDesignFonts;
using scandeck::closeOnceExposed;
using scandeck::useDesignFonts;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    useDesignFonts();
    QWidget window;
    Ui_TZarevoZodeWork form;
    form.setupUi(&window);
    window.setFixedSize(592, 391);
    applyDesignFonts(window);
    window.show();
    closeOnceExposed(window);
    return QApplication::exec();
}
