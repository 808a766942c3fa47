#pragma once

#include "Services.h"

#include <QString>

namespace scandeck {

/// Gives `services` the port reader and its channels of an editor in `executableDir`: the port
/// helper beside it on Linux, serving the channel chosen; on Windows, which has no helper, a
/// reader whose access is off with its reason, and no channels.
void usePortHelper(WindowServices& services, const QString& executableDir,
                   const EditorOptions& options);

} // namespace scandeck
