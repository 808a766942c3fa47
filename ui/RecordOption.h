#pragma once

#include <memory>

class QCommandLineParser;

namespace scandeck {
class PollRecordWriter;
}

/// Adds "--record FILE" to the editor's command line.
void addRecordOption(QCommandLineParser& parser);

/// The record that "--record FILE" asks for, writing to FILE made absolute; none without it.
std::shared_ptr<scandeck::PollRecordWriter> recordFromOptions(const QCommandLineParser& parser);
