#include "RecordOption.h"

#include "EditorOptions.h"
#include "FilePathText.h"
#include "PollRecordWriter.h"

std::shared_ptr<scandeck::PollRecordWriter> recordFor(const EditorOptions& options) {
    if (options.record.isEmpty()) {
        return nullptr;
    }
    return std::make_shared<scandeck::PollRecordWriter>(filePathText(options.record));
}
