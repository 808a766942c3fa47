/*
 * Converts paths with QFile's own encoding for file names, in both directions.
 */
#include "FilePathText.h"

#include <QFile>

namespace scandeck {

std::string filePathText(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString filePathFromText(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

} // namespace scandeck
