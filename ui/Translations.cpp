#include "Translations.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <iostream>

namespace scandeck {

void installScanDeckTranslations() {
    // Gone with the application that owns it, so a later application installs its own.
    static QPointer<QTranslator> installed;
    if (installed) {
        return;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/translations/scandeck_en.qm"))) {
        delete translator;
        std::cerr << "scandeck: the plural forms of the messages cannot be loaded\n";
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace scandeck
