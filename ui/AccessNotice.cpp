#include "AccessNotice.h"

#include "ErrorBox.h"
#include "LiveAccessAdvice.h"
#include "Services.h"

#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace scandeck {

AccessNotice::AccessNotice(QWidget& group, QWidget& window, MessageBoxes& boxes,
                           std::function<void(const QString&)> log, bool onLive)
    : m_group(group), m_window(window), m_boxes(boxes), m_log(std::move(log)), m_onLive(onLive) {}

void AccessNotice::restarted() {
    // Where the system has no port access, a new start cannot change that: it is said once.
    m_told = m_toldUnsupported;
    m_toldNoDrive = false;
    setToolTip({});
}

void AccessNotice::show(const PortAccessStatus& status, const QString& channel) {

    switch (status.state) {
    case PortAccessState::On:
        setToolTip(QStringLiteral("Port access is on: watching ") + channel + QLatin1Char('.'));
        return;
    case PortAccessState::Off:
        break;
    case PortAccessState::Closed:
    case PortAccessState::Starting:
        return;
    }
    const QString message =
        QString::fromStdString(m_onLive ? liveAccessOffMessage(status) : accessOffMessage(status));
    setToolTip(message);
    if (m_told) {
        return;
    }
    m_told = true;
    m_toldUnsupported = status.cause == AccessOffCause::Unsupported;
    m_log(QString::fromStdString(accessOffLine(status.reason)));
    // A system without port access is no fault: it is said as information, once.
    m_queuedBoxes.push_back({message, status.cause == AccessOffCause::Unsupported});
    // Queued, so that the box's event loop never runs inside the poll or switch that found
    // the failure; the group is the context, so nothing runs once the window is gone.
    QTimer::singleShot(0, &m_group, [this] { showQueuedBoxes(); });
}

void AccessNotice::showAnswer(const PortAccessStatus& status, const RegisterRow& registers,
                              const QString& channel) {
    if (status.state != PortAccessState::On) {
        return;
    }
    // A channel without a drive: nothing drives the bus (FF), or a controller gives 00. The
    // data register is left out: it is read only when asked for.
    const auto all = [&registers](std::uint16_t byte) {
        for (std::size_t offset = taskfile::kError; offset < registers.size(); ++offset) {
            if (registers[offset] != byte) {
                return false;
            }
        }
        return true;
    };
    const char* reads = all(0xFF) ? "FF" : all(0x00) ? "00" : nullptr;
    if (reads == nullptr) {
        return;
    }
    const QString line = QStringLiteral("No drive answers on ") + channel +
                         QStringLiteral(": every register reads ") + QLatin1String(reads) +
                         QStringLiteral(". Check the drive's power and data cable, or choose "
                                        "another channel.");
    setToolTip(line);
    if (!m_toldNoDrive) {
        m_toldNoDrive = true;
        m_log(line);
    }
}

void AccessNotice::setToolTip(const QString& plainText) {
    if (plainText == m_toolTip) {
        return;
    }
    m_toolTip = plainText;
    // A tooltip that looks like markup is shown as markup: this one is always made from text.
    m_group.setToolTip(plainText.isEmpty()
                           ? QString()
                           : Qt::convertFromPlainText(plainText, Qt::WhiteSpaceNormal));
}

void AccessNotice::showQueuedBoxes() {
    if (m_boxOpen) {
        return; // the open box shows the queued ones after it
    }
    struct Open {
        bool& open;
        explicit Open(bool& flag) : open(flag) { open = true; }
        ~Open() { open = false; }
    } open(m_boxOpen);
    while (!m_queuedBoxes.empty()) {
        const QueuedBox box = m_queuedBoxes.front();
        m_queuedBoxes.pop_front();
        if (box.information) {
            m_boxes.showInformation(&m_window, box.text);
        } else {
            showErrorBox(m_boxes, &m_window, box.text);
        }
    }
}

} // namespace scandeck
