#pragma once

#include <QString>
#include <QTime>

namespace scandeck {

/// `format` (a Qt time format) without its time-zone fields, quoted text kept:
/// "h:mm:ss AP t" gives "h:mm:ss AP".
QString timeFormatWithoutZone(const QString& format);

/// `time` in the system locale's long time format, without a time zone.
QString logTimeText(const QTime& time);

} // namespace scandeck
