#pragma once

#include <memory>

struct EditorOptions;

namespace scandeck {
class PollRecordWriter;
}

/// The record that `--record FILE` asks for; none when the run is not recorded.
std::shared_ptr<scandeck::PollRecordWriter> recordFor(const EditorOptions& options);
