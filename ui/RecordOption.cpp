/*
 * Turns the record option into a shared writer for that file, or null when it is empty.
 */
#include "RecordOption.h"

#include "EditorOptions.h"
#include "FilePathText.h"
#include "PollRecordWriter.h"

namespace scandeck {

std::shared_ptr<PollRecordWriter> recordFor(const EditorOptions& options) {
    if (options.record.isEmpty()) {
        return nullptr;
    }
    return std::make_shared<PollRecordWriter>(filePathText(options.record));
}

} // namespace scandeck
