/*
 * Polls one file by comparing a stamp of its state with the stamp from the previous look. The
 * first stamp is taken at construction, so only later changes are reported.
 */
#include "CatalogueWatch.h"

#include <QFileInfo>
#include <utility>

namespace scandeck {

CatalogueWatch::CatalogueWatch(const QString& path, std::function<void()> changed, QObject* parent)
    : QObject(parent), m_path(path), m_changed(std::move(changed)), m_stamp(stampNow()) {
    connect(&m_timer, &QTimer::timeout, this, &CatalogueWatch::look);
    m_timer.start(kIntervalMs);
}

void CatalogueWatch::look() {
    const Stamp now = stampNow();
    if (now == m_stamp) {
        return;
    }
    // Stored before the callback runs: if that runs an event loop, a timer tick inside it does not
    // report the same change again.
    m_stamp = now;
    m_changed();
}

bool CatalogueWatch::Stamp::operator==(const Stamp& other) const {
    return exists == other.exists && size == other.size && modified == other.modified &&
           statusChanged == other.statusChanged;
}

CatalogueWatch::Stamp CatalogueWatch::stampNow() const {
    const QFileInfo file(m_path);
    if (!file.exists()) {
        // A missing file has the default stamp, so removal and return each count as one change.
        return {};
    }
    // A file replaced under its name has a status change time of its own.
    return {true, file.size(), file.lastModified(), file.metadataChangeTime()};
}

} // namespace scandeck
