#pragma once

#include "PortAccess.h"
#include "TaskFile.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QWidget;

namespace scandeck {

class MessageBoxes;

/// Tells the technician in the window that port access is off: the reason as the tooltip of the
/// monitoring group while access is off, and, once for each start of access, one log line and
/// one box: the standard error box, or an information box on a system that has no port access. The
/// box opens after the handler that found the failure has returned, never inside a box of its own:
/// a timer tick inside a box's event loop cannot stack a second one.
class AccessNotice {
public:
    /// `group` carries the tooltip, `window` is the boxes' parent, `log` writes a log line;
    /// `onLive`: the advice is the live system's (a boot entry, a firmware setting).
    AccessNotice(QWidget& group, QWidget& window, MessageBoxes& boxes,
                 std::function<void(const QString&)> log, bool onLive = false);

    /// Port access was started anew: its next failure is told again; the old reason goes.
    void restarted();
    /// Shows `status` of access to `channel` (as watchedChannelText gives it).
    void show(const PortAccessStatus& status, const QString& channel);
    /// Tells, once for each start of access, when the registers of a poll with access on are
    /// all 00 or all FF: no drive answers on the channel.
    void showAnswer(const PortAccessStatus& status, const RegisterRow& registers,
                    const QString& channel);

private:
    void setToolTip(const QString& plainText);
    void showQueuedBoxes();

    QWidget& m_group;
    QWidget& m_window;
    MessageBoxes& m_boxes;
    std::function<void(const QString&)> m_log;
    bool m_onLive = false;
    bool m_told = false;
    bool m_toldNoDrive = false;
    bool m_toldUnsupported = false;
    struct QueuedBox {
        QString text;
        bool information; ///< an information box, else the standard error box
    };
    std::deque<QueuedBox> m_queuedBoxes;
    bool m_boxOpen = false;
    QString m_toolTip;
};

} // namespace scandeck
