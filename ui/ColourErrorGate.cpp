#include "ColourErrorGate.h"

namespace scandeck {

ColourErrorGate::ColourErrorGate(QObject* context, Show show) {
    connect(this, &ColourErrorGate::reported, context, std::move(show), Qt::QueuedConnection);
}

bool ColourErrorGate::firstReport(const std::string& key, const std::string& message) {
    return m_reported.emplace(key, message).second;
}

void ColourErrorGate::report(const std::string& key, const std::string& message) {
    if (firstReport(key, message)) {
        // A catalogue value may hold a zero character; the box shows the message up to it.
        emit reported(QString::fromUtf8(message.c_str()));
    }
}

} // namespace scandeck
