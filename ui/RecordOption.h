#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <string>

namespace scandeck {

struct EditorOptions;

class PollRecordWriter;

/// How a record's name names the channel `id` (empty: the default) or, when `simulated`, the
/// simulated drive: "default-0x170", "0000-00-01.1-1", "simulated".
QString recordChannelSlug(const std::string& id, bool simulated);

/// The name of a record begun at `start` in a folder of records: "2027-01-05_09-14-02_SLUG.txt",
/// with no character that FAT or Windows refuse.
QString datedRecordName(const QDateTime& start, const QString& slug);

/// The record that `--record FILE` asks for, or `--record DIR/` with a dated name for the
/// channel of `slug`; none when the run is not recorded.
std::shared_ptr<PollRecordWriter> recordFor(const EditorOptions& options, const QString& slug);

} // namespace scandeck
