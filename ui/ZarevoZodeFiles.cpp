/*
 * Moves modules between files and the script table. A name from the open dialog, a drop or a call
 * of openModuleFile() ends in loadModuleFile(), which reads the head of the file, fills m_table
 * and m_header from it and then shows the version and checksum verdict. Tofile1Click() goes the
 * other way, building an image from the same two and writing it out. A successful load or save
 * remembers the file's folder, which moduleDialogFolder() can offer next time.
 */
#include "ChecksumFamilies.h"
#include "ConversionError.h"
#include "ErrorBox.h"
#include "FilePathText.h"
#include "ModuleFile.h"
#include "ModuleImage.h"
#include "ModuleIo.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "ZarevoZode.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace scandeck {

namespace {

QString openFilter() {
    return QStringLiteral(
        "All modules (*.bin *.dmp *.rpm);;Binary modules (*.bin);;AceLab modules (*.rpm);;"
        "Dump modules (*.dmp);;All files (*)");
}

QString saveFilter() {
    return QStringLiteral(
        "Binary modules (*.bin);;AceLab modeles (*.rpm);;Dump modules (*.dmp);;All files (*)");
}

// The family of the CPUType item whose text the field shows; any other text is no family.
CpuFamily familyShown(const QString& text) {
    const ChecksumFamily* family = familyInWindow(text.toStdString());
    return family == nullptr ? CpuFamily::None : family->family;
}

QString rowsNotSavedText(int dropped) {
    return TZarevoZodeWork::tr("%n row(s) were not saved: a module holds no more than %1 rows.",
                               nullptr, dropped)
        .arg(layout::kMaxEntries);
}

// The checksum verdict of a file just loaded, with its size when that is no module's size.
std::string checksumLine(const FileHead& read) {
    std::string line = describeVerification(verifyModule(ModuleImage(read.bytes)));
    const std::string size = describeModuleSize(read.fileSize);
    if (!size.empty()) {
        line += " (" + size + ")";
    }
    return line;
}

// Whether the user can make a file in `folder`, tried: the mode bits, and Qt's isWritable(),
// which leaves NTFS permissions aside, can say yes where the system says no.
bool canCreateFileIn(const QString& folder) {
    // open() replaces the X's so that the name is unique and no existing file is touched; the
    // probe is deleted when the function returns.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".scandeck-XXXXXX")));
    return probe.open();
}

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// The one local file that a drag brings; empty for anything else, several files too.
QString droppedFile(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    return urls.front().toLocalFile();
}

} // namespace

void TZarevoZodeWork::Fromfile1Click() {
    const QString fileName =
        m_services.files->chooseOpenFile(this, moduleDialogFolder(), openFilter());
    if (fileName.isEmpty()) {
        return;
    }
    loadModuleFile(fileName);
}

// For callers outside the connected handlers, such as dropEvent(): it adds the guard that
// Fromfile1Click() already has from connectHandlers().
void TZarevoZodeWork::openModuleFile(const QString& fileName) {
    runGuarded(*m_services.messages, this, [this, &fileName] { loadModuleFile(fileName); });
}

void TZarevoZodeWork::dragEnterEvent(QDragEnterEvent* event) {
    // Leaving the drag unaccepted has Qt refuse it, so no drop follows.
    if (droppedFile(*event->mimeData()).isEmpty()) {
        return;
    }
    event->acceptProposedAction();
}

void TZarevoZodeWork::dropEvent(QDropEvent* event) {
    const QString fileName = droppedFile(*event->mimeData());
    if (fileName.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    openModuleFile(fileName);
}

// Either failure returns before the folder, the version text and the tooltips are touched, so they
// go on describing the last module that did load.
void TZarevoZodeWork::loadModuleFile(const QString& fileName) {
    AddToLog(QStringLiteral("Reading script from file -> ") + fileName);
    // The read is bounded by kScanReachBytes, so the size judged later is fileSize rather than the
    // count of bytes held.
    const Result<FileHead> read = readFileHead(filePathText(fileName), layout::kScanReachBytes);
    if (!read) {
        showErrorBox(*m_services.messages, this,
                     QStringLiteral("Cannot read the file %1: %2")
                         .arg(fileName, QString::fromLocal8Bit(read.error().c_str())));
        return;
    }
    const Result<LoadOutcome> outcome = LoadScriptFromModule(read->bytes.data(), read->bytes.size(),
                                                             m_table, m_header, describer());
    if (!outcome) {
        m_services.messages->showMessage(this, QStringLiteral("List of tests is corrupted!"));
        return;
    }
    m_moduleFolder = QFileInfo(fileName).absolutePath();
    ui.VersionSelf->setText(QString::fromStdString(outcome->versionText));
    const QString checksums = QString::fromStdString(checksumLine(*read));
    AddToLog(checksums);
    ui.CPUType->setToolTip(checksums);
    ui.VersionSelf->setToolTip(checksums);
}

// Tries the program's folder, then that of the last module loaded or saved, then the configured
// one and last the documents folder. The first test makes a temporary file on each call.
QString TZarevoZodeWork::moduleDialogFolder() const {
    // The program's folder, as designed, where the user may write there; once installed, no
    // user can.
    if (canCreateFileIn(m_services.executableDir)) {
        return m_services.executableDir;
    }
    if (!m_moduleFolder.isEmpty()) {
        return m_moduleFolder;
    }
    return m_services.filesFolder.isEmpty() ? documentsFolder() : m_services.filesFolder;
}

QString TZarevoZodeWork::filesFolder() const {
    return m_services.filesFolder.isEmpty() ? QDir::homePath() : m_services.filesFolder;
}

// Goes ahead only with a row selected, though the table as a whole is then passed on for saving.
void TZarevoZodeWork::Tofile1Click() {
    if (m_table.selectedIndex() < 0) {
        return;
    }
    const QString fileName = m_services.files->chooseSaveFile(this, moduleDialogFolder(),
                                                              saveFilter(), QStringLiteral("bin"));
    if (fileName.isEmpty()) {
        return;
    }
    AddToLog(QStringLiteral("Writting script to file -> ") + fileName);
    // The image is complete before the file is written, so a failed conversion leaves an existing
    // file as it was.
    const std::vector<std::uint8_t> image = convertedOrThrow(
        BuildModuleImage(m_table, m_header, familyShown(ui.CPUType->currentText())));
    const Status written = writeFileSafely(filePathText(fileName), image);
    if (!written) {
        showErrorBox(*m_services.messages, this,
                     QStringLiteral("Cannot write the file %1: %2")
                         .arg(fileName, QString::fromLocal8Bit(written.error().c_str())));
        return;
    }
    m_moduleFolder = QFileInfo(fileName).absolutePath();
    // kMaxEntries is cast to int so that the difference can go below zero: two rows fewer than the
    // limit give -2 and no message, where unsigned arithmetic would wrap to a huge count. Three
    // rows too many give 3.
    const int dropped = m_table.rowCount() - static_cast<int>(layout::kMaxEntries);
    if (dropped > 0) {
        m_services.messages->showMessage(this, rowsNotSavedText(dropped));
    }
}

} // namespace scandeck
