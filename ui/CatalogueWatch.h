#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <functional>

/// Tells when the catalogue file changes: written in place, replaced (as editors save), created
/// or removed. The file's folder is watched too, since a watch on a file ends when the file is
/// replaced or removed; the file is watched again as soon as it is back.
class CatalogueWatch : public QObject {
public:
    /// Watches the file at `path`; `changed` runs after each change.
    CatalogueWatch(const QString& path, std::function<void()> changed, QObject* parent);

private:
    void fileChanged();
    void folderChanged();
    /// Watches the file again when it is there and not watched.
    void watchFile();

    QString m_path;
    std::function<void()> m_changed;
    QFileSystemWatcher m_watcher;
    /// Whether the file was there at the last look, so that a change of the folder that does
    /// not touch the file is no change.
    bool m_existed = false;
};
