#pragma once

#include <QString>
#include <string>

namespace scandeck {

/// `path` as the file functions of script/ and monitor/ take it: in the file system's encoding
/// on Linux, in UTF-8 on Windows (where they call the wide functions).
std::string filePathText(const QString& path);

/// A path given by those functions, as filePathText made it, back as text.
QString filePathFromText(const std::string& path);

} // namespace scandeck
