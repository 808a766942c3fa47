#include "FilePathText.h"

std::string filePathText(const QString& path) {
    return path.toStdString();
}

QString filePathFromText(const std::string& path) {
    return QString::fromStdString(path);
}
