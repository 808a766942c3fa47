/*
 * Start-up text goes to the standard streams and the arguments come from argv, both converted by
 * way of the local 8-bit encoding.
 */
#include "EditorOptions.h"
#include "StartupText.h"

#include <cstdio>

namespace scandeck {

void sayBeforeWindow(StartupText kind, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), kind == StartupText::Error ? stderr : stdout);
}

QStringList commandLineArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

} // namespace scandeck
