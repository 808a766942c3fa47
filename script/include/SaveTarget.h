#pragma once

#include "FileOperations.h"
#include "Result.h"

#include <string>

namespace scandeck {

/// The path that a save to `path` replaces: `path` with every symbolic link on it resolved, as
/// the kernel would resolve them, made absolute; the last part may be missing (a new file). A
/// link in a sticky folder that everyone may write (such as /tmp) is followed only when it
/// belongs to the saving user or to the folder's owner, the rule of the kernel's
/// fs.protected_symlinks applied whatever that setting is: another user's link there would
/// make the save replace a file that user chose.
Result<std::string> resolveSaveTarget(const std::string& path, FileOperations& ops);

} // namespace scandeck
