#include "RecordOption.h"

#include "ChannelMenu.h"
#include "EditorOptions.h"
#include "FilePathText.h"
#include "PollRecordWriter.h"

namespace scandeck {

QString recordChannelSlug(const std::string& id, bool simulated) {
    if (simulated) {
        return QStringLiteral("simulated");
    }
    if (id.empty()) {
        return QStringLiteral("default-") + defaultChannelBlockText();
    }
    QString slug = QString::fromStdString(id);
    slug.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    return slug;
}

QString datedRecordName(const QDateTime& start, const QString& slug) {
    return start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_")) + slug + QStringLiteral(".txt");
}

std::shared_ptr<PollRecordWriter> recordFor(const EditorOptions& options, const QString& slug) {
    if (options.record.isEmpty()) {
        return nullptr;
    }
    const QString path = options.recordFolder
                             ? options.record + datedRecordName(QDateTime::currentDateTime(), slug)
                             : options.record;
    return std::make_shared<PollRecordWriter>(filePathText(path));
}

} // namespace scandeck
