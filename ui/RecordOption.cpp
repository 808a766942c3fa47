#include "RecordOption.h"

#include "PollRecordWriter.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kRecordName = QStringLiteral("record");

} // namespace

void addRecordOption(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        kRecordName,
        QStringLiteral("While monitoring is on, append a line for every poll to <file>: its local "
                       "time and the eight register values, as scandeck-tool simulate and "
                       "scandeck-tool report read them."),
        QStringLiteral("file")));
}

std::shared_ptr<scandeck::PollRecordWriter> recordFromOptions(const QCommandLineParser& parser) {
    if (!parser.isSet(kRecordName)) {
        return nullptr;
    }
    // Absolute, so that the messages about the record name the file fully.
    const QString path = QFileInfo(parser.value(kRecordName)).absoluteFilePath();
    return std::make_shared<scandeck::PollRecordWriter>(QFile::encodeName(path).toStdString());
}
