#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace scandeck {

/// Lets a bad catalogue colour be reported once for each key and value text, not at every
/// drawing of its row, and never from inside a drawing: a box opened there would run an event
/// loop within the paint.
class ColourErrorGate : public QObject {
    Q_OBJECT

public:
    /// Shows the message of a report.
    using Show = std::function<void(const QString& message)>;

    /// A gate that only answers firstReport.
    ColourErrorGate() = default;
    /// A gate whose reports reach `show` once the event loop runs again, while `context` lives.
    ColourErrorGate(QObject* context, Show show);

    /// True the first time the colour of `key` fails with `message` (which names the bad
    /// value), false afterwards.
    bool firstReport(const std::string& key, const std::string& message);
    /// The first time the colour of `key` fails with `message`, hands the message to the show
    /// function once the drawing under way is over.
    void report(const std::string& key, const std::string& message);

signals:
    /// A first report; the show function takes it through a queued connection.
    void reported(const QString& message);

private:
    std::set<std::pair<std::string, std::string>> m_reported;
};

} // namespace scandeck
