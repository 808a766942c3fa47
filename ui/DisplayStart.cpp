#include "DisplayStart.h"

#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace scandeck {

namespace {

// A message of the platform, kept with copies of what its context points to.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

std::vector<HeldMessage> heldMessages;
QtMessageHandler previousHandler = nullptr;

bool isPlatformMessage(const QMessageLogContext& context) {
    return context.category != nullptr && std::string(context.category).rfind("qt.qpa", 0) == 0;
}

// Qt's reason in one line: the first that the platform said, else the first of its last words.
std::string reasonOf(const QString& fatal) {
    const QString said = heldMessages.empty() ? fatal : heldMessages.front().text;
    return said.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
}

[[noreturn]] void sayNoDisplay(const QString& fatal) {
    const QByteArray display = qgetenv("DISPLAY");
    const std::string where = display.isEmpty() ? std::string("DISPLAY is not set")
                                                : "DISPLAY is \"" + display.toStdString() + "\"";
    std::fprintf(stderr, "scandeck: cannot open a display to show the window on (%s): %s\n",
                 where.c_str(), reasonOf(fatal).c_str());
    std::fflush(stderr);
    // Not exit(): the half-made application object must not be torn down.
    std::_Exit(1);
}

void holdWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        sayNoDisplay(text);
    }
    if (!isPlatformMessage(context)) {
        previousHandler(type, context, text);
        return;
    }
    heldMessages.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

} // namespace

std::unique_ptr<QApplication> openDisplay(int& argc, char** argv) {
    previousHandler = qInstallMessageHandler(holdWhileStarting);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(held.file.constData(), held.line,
                                         held.function.constData(), held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    heldMessages.clear();
    return app;
}

} // namespace scandeck
