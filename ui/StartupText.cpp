#include "StartupText.h"

#include "ErrorBox.h"

namespace scandeck {

QString startupBoxText(StartupText kind, const QString& text) {
    QString lines = text.trimmed();
    if (kind != StartupText::Error) {
        return lines;
    }
    // "scandeck: why": the box's title names the program already.
    return errorBoxText(lines.mid(lines.indexOf(QLatin1Char(' ')) + 1));
}

} // namespace scandeck
