#include "LogTimeText.h"

#include <QLocale>

namespace scandeck {

QString timeFormatWithoutZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (quoted || c != QLatin1Char('t')) {
            out += c;
        }
    }
    // The zone field usually stands apart from the time by a blank; drop what it leaves behind.
    return out.simplified();
}

QString logTimeText(const QTime& time) {
    const QLocale locale = QLocale::system();
    return locale.toString(time, timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

} // namespace scandeck
