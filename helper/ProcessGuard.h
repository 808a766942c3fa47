#pragma once

#include "Result.h"

namespace scandeck {

/// Undoes what the starting process may have set up to hold a privileged reader back or to
/// reach into it: descriptors above 2 are closed, a missing standard stream is /dev/null, every
/// signal has its default action and none is blocked (so that a signal or a closed peer ends
/// the helper at once), and the process cannot be traced or dumped by its user.
Status guardProcess();

} // namespace scandeck
