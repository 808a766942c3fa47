#pragma once

#include <memory>

namespace scandeck {

struct EditorOptions;

class PollRecordWriter;

/// The record that `--record FILE` asks for; none when the run is not recorded.
std::shared_ptr<PollRecordWriter> recordFor(const EditorOptions& options);

} // namespace scandeck
