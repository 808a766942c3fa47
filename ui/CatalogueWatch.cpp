#include "CatalogueWatch.h"

#include <QFileInfo>
#include <utility>

CatalogueWatch::CatalogueWatch(const QString& path, std::function<void()> changed, QObject* parent)
    : QObject(parent), m_path(path), m_changed(std::move(changed)) {
    m_watcher.addPath(QFileInfo(path).absolutePath());
    watchFile();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CatalogueWatch::fileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &CatalogueWatch::folderChanged);
}

void CatalogueWatch::fileChanged() {
    watchFile();
    m_changed();
}

void CatalogueWatch::folderChanged() {
    const bool wasWatched = m_watcher.files().contains(m_path);
    const bool existed = m_existed;
    watchFile();
    // A file replaced by another under its name ends its watch; other files of the folder
    // do not matter.
    if (existed != m_existed || (!wasWatched && m_existed)) {
        m_changed();
    }
}

void CatalogueWatch::watchFile() {
    m_existed = QFileInfo::exists(m_path);
    if (m_existed && !m_watcher.files().contains(m_path)) {
        m_watcher.addPath(m_path);
    }
}
