/*
 * Converts paths to UTF-8 and back, whatever the system's code page.
 */
#include "FilePathText.h"

namespace scandeck {

std::string filePathText(const QString& path) {
    return path.toStdString();
}

QString filePathFromText(const std::string& path) {
    return QString::fromStdString(path);
}

} // namespace scandeck
