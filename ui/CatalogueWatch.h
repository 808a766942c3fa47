#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace scandeck {

/// Tells when the catalogue file changes: written in place, replaced (as editors save), made or
/// removed. It looks at the file's size and times once a second: a look costs one stat call,
/// and, unlike a file system watch, it costs nothing at start-up and sees a file replaced under
/// its name as any other change.
class CatalogueWatch : public QObject {
public:
    /// How often the file is looked at.
    static constexpr int kIntervalMs = 1000;

    /// Watches the file at `path`; `changed` runs after each change that a look finds.
    CatalogueWatch(const QString& path, std::function<void()> changed, QObject* parent);

    /// Looks at the file now, as the timer does.
    void look();

private:
    /// What tells one state of the file from another.
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime statusChanged;
        bool operator==(const Stamp& other) const;
    };
    Stamp stampNow() const;

    QString m_path;
    std::function<void()> m_changed;
    QTimer m_timer;
    Stamp m_stamp;
};

} // namespace scandeck
