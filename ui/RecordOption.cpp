#include "RecordOption.h"

#include "EditorOptions.h"
#include "PollRecordWriter.h"

#include <QFile>

std::shared_ptr<scandeck::PollRecordWriter> recordFor(const EditorOptions& options) {
    if (options.record.isEmpty()) {
        return nullptr;
    }
    return std::make_shared<scandeck::PollRecordWriter>(
        QFile::encodeName(options.record).toStdString());
}
