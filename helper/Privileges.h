#pragma once

#include <string>

namespace scandeck {

/// Gives up every capability (effective, permitted, inheritable, ambient, and the bounding set
/// where that is allowed) and sets no_new_privs, so nothing run later can regain them. Empty on
/// success, otherwise the reason.
std::string dropAllPrivileges();

} // namespace scandeck
