#pragma once

#include "Result.h"

#include <string>

namespace scandeck {

/// The capabilities that the helper's package grants it.
enum class Right {
    RawIo,       ///< cap_sys_rawio: ioperm for the channel's eight ports
    ReadAnyFile, ///< cap_dac_read_search: open the root-only sysfs resource files read-only
};

/// The capability's name as setcap writes it, e.g. "cap_sys_rawio".
std::string rightName(Right right);

/// Empties the effective capability set and keeps the permitted one, so that nothing runs with
/// a right until the one step that needs it raises it.
Status lowerRights();

/// Makes `right` the only effective capability; a failure when it is not permitted.
Status raiseOnly(Right right);

/// Gives up every capability (effective, permitted, inheritable, ambient, and the bounding set
/// where that is allowed) and sets no_new_privs, so nothing run later can regain them.
Status dropAllRights();

} // namespace scandeck
