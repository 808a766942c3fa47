// Keeping a run: the Log page saved as a text file, and the record of every poll.
#include "ChannelMenu.h"
#include "ErrorBox.h"
#include "FilePathText.h"
#include "LogPageMenu.h"
#include "ModuleFile.h"
#include "PollRecordWriter.h"
#include "PortAccess.h"
#include "ZarevoZode.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace scandeck {

namespace {

QString logFilter() {
    return QStringLiteral("Text files (*.txt);;All files (*)");
}

} // namespace

void TZarevoZodeWork::buildLogPageMenu() {
    m_saveLogAs = new QAction(QStringLiteral("Save log as\u2026"), this);
    m_saveLogAs->setObjectName(QStringLiteral("SaveLogAs"));
    connect(m_saveLogAs, &QAction::triggered, this,
            [this] { guarded(&TZarevoZodeWork::SaveLogAsClick); });
    addToStandardMenu(*ui.ListLog, *m_saveLogAs);
}

void TZarevoZodeWork::SaveLogAsClick() {
    // The dialog opens where the last log went, at first in the files folder: the program's own
    // folder is seldom writable once it is installed.
    const QString folder = m_logFolder.isEmpty() ? filesFolder() : m_logFolder;
    const QString fileName =
        m_services.files->chooseSaveFile(this, folder, logFilter(), QStringLiteral("txt"));
    if (fileName.isEmpty()) {
        return;
    }
    const QByteArray text = logFileBytes(*ui.ListLog);
    const Status written = writeFileSafely(filePathText(fileName),
                                           std::vector<std::uint8_t>(text.begin(), text.end()));
    if (!written) {
        showErrorBox(*m_services.messages, this,
                     QStringLiteral("Cannot write the file %1: %2")
                         .arg(fileName, QString::fromLocal8Bit(written.error().c_str())));
        return;
    }
    m_logFolder = QFileInfo(fileName).absolutePath();
}

std::string TZarevoZodeWork::recordedSource() const {
    if (!m_services.simulation.isEmpty()) {
        return simulatedDriveText(m_services.simulation).toStdString();
    }
    const std::string chosen = m_services.channels ? m_services.channels->chosenChannel() : "";
    return "channel " +
           (chosen.empty() ? "0x" + QString::number(BasePort, 16).toUpper().toStdString() : chosen);
}

void TZarevoZodeWork::recordPoll(const PollResult& result) {
    if (!m_services.record) {
        return;
    }
    const RecordHeader header{recordedSource(), m_pollCountdown.interval()};
    // Registers that read 0 because access is off are no drive's values: the record says why
    // once instead, and goes on with the polls when access is back.
    const PortAccessStatus access = m_services.port->accessStatus();
    const bool accessOff = access.state == PortAccessState::Off;
    if (accessOff && m_recordSaidAccessOff) {
        return;
    }
    m_recordSaidAccessOff = accessOff;
    sayIfNotRecorded(accessOff ? m_services.record->appendNote(accessOffLine(access.reason), header)
                               : m_services.record->append(result.registers, header));
}

void TZarevoZodeWork::recordSwitch(bool on) {
    if (!m_services.record) {
        return;
    }
    sayIfNotRecorded(m_services.record->appendNote(monitoringNote(on, m_monitoringSwitchedBy),
                                                   {recordedSource(), m_pollCountdown.interval()}));
}

void TZarevoZodeWork::sayIfNotRecorded(const Status& written) {
    if (written) {
        return;
    }
    const QString message =
        QStringLiteral("Cannot write the record %1: %2; monitoring goes on without it")
            .arg(filePathFromText(m_services.record->path()),
                 QString::fromLocal8Bit(written.error().c_str()));
    AddToLog(message);
    showErrorBox(*m_services.messages, this, message);
}

} // namespace scandeck
