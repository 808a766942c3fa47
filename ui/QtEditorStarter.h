#pragma once

#include "Services.h"

namespace scandeck {

/// Starts the running program anew, detached, so that it outlives this window.
class QtEditorStarter : public EditorStarter {
public:
    Status startEditor(const QStringList& arguments) override;
};

} // namespace scandeck
