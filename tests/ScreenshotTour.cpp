// Makes the README's pictures: the real main window, parameter editor and About box, wired to
// fakes of everything outside the process (no port helper, no port, no sound, no file dialog).
//
//   screenshot_tour <output folder> <module file> <catalogue file>
//
// The module is loaded through the window's own "From file" handler; the catalogue is copied
// into a temporary folder that stands in for the executable's folder.

#include "AboutForm.h"
#include "FakePortReader.h"
#include "Services.h"
#include "TaskFile.h"
#include "TourStandIns.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using scandeck::Clock;
using scandeck::TZarevoZodeWork;
using scandeck::WindowServices;

namespace {

using tour::SilentSoundPlayer;
using tour::TourFileChooser;
using tour::TourMessageBoxes;

/// A morning clock that moves on a few seconds whenever it is read.
class TourClock : public Clock {
public:
    QTime now() override {
        m_time = m_time.addSecs(3);
        return m_time;
    }

private:
    QTime m_time{9, 41, 12};
};

/// Lets pending paints and layouts happen.
void settle() {
    QTest::qWait(200);
}

void save(QWidget& widget, const QDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    if (!widget.grab().save(path, "PNG")) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    std::printf("wrote %s\n", qPrintable(path));
}

/// Runs `openModal` (which shows a modal dialog and returns when it closes); the dialog is
/// photographed and closed once it is on the screen.
template <class OpenModal>
void photographModal(const QDir& folder, const QString& name, OpenModal openModal) {
    QString failure;
    bool taken = false;
    QTimer photographer; // local, so that it never fires after a dialog that did not open
    photographer.setSingleShot(true);
    QObject::connect(&photographer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            return;
        }
        try {
            save(*dialog, folder, name);
            taken = true;
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        }
        dialog->close();
    });
    photographer.start(500);
    openModal();
    if (!failure.isEmpty()) {
        throw std::runtime_error(failure.toStdString());
    }
    if (!taken) {
        throw std::runtime_error("no dialog opened for " + name.toStdString());
    }
}

void runTour(const QDir& out, const QString& moduleFile, const QString& catalogueFile) {
    QTemporaryDir exeDir;
    if (!exeDir.isValid() ||
        !QFile::copy(catalogueFile,
                     QDir(exeDir.path()).filePath(QStringLiteral("DEDIrazud.ini")))) {
        throw std::runtime_error("cannot copy the catalogue " + catalogueFile.toStdString());
    }
    auto port = std::make_shared<scandeck::FakePortReader>();
    port->setRegister(scandeck::taskfile::kStatus, 0x50);

    WindowServices services;
    services.port = port;
    services.sound = std::make_shared<SilentSoundPlayer>();
    services.files = std::make_shared<TourFileChooser>(moduleFile);
    auto boxes = std::make_shared<TourMessageBoxes>();
    services.messages = boxes;
    services.clock = std::make_shared<TourClock>();
    services.executableDir = QDir(exeDir.path()).absolutePath() + QLatin1Char('/');

    TZarevoZodeWork window(services);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        throw std::runtime_error("the main window was never shown");
    }

    // 1. The loaded module with its coloured rows.
    window.Fromfile1Click();
    if (window.scriptTable().rowCount() == 0) {
        throw std::runtime_error("the example module gave no rows");
    }
    settle();
    save(window, out, QStringLiteral("main-window.png"));

    // 2. The parameter editor on a row further down.
    window.scriptTable().setSelectedIndex(std::min(2, window.scriptTable().rowCount() - 1));
    photographModal(out, QStringLiteral("parameter-editor.png"), [&] { window.Edit1Click(); });

    // 3. The log: a load, then the drive starting its self-scan on step 1. Monitoring stays on;
    //    later polls find nothing new.
    auto* logging = window.findChild<QCheckBox*>(QStringLiteral("LoggingEn"));
    auto* currentTest = window.findChild<QCheckBox*>(QStringLiteral("CurTest"));
    auto* onOff = window.findChild<QCheckBox*>(QStringLiteral("MonOnOff"));
    logging->setChecked(true);
    currentTest->setChecked(true);
    window.Fromfile1Click();
    onOff->setChecked(true);
    window.Timer1Timer();
    port->setRegister(scandeck::taskfile::kSectorCount, 1);
    port->setRegister(scandeck::taskfile::kCylinderLow, 0x3C);
    port->setRegister(scandeck::taskfile::kCylinderHigh, 0x02);
    port->setRegister(scandeck::taskfile::kDriveHead, 0xA0);
    port->setRegister(scandeck::taskfile::kStatus, 0x10);
    window.Timer1Timer();
    window.findChild<QTabWidget*>(QStringLiteral("PageControl1"))
        ->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("TabSheet2")));
    settle();
    save(window, out, QStringLiteral("log-page.png"));

    // 4. The About box.
    photographModal(out, QStringLiteral("about-box.png"), [&] { window.AboutButClick(); });
    window.close();
    if (!boxes->shown.empty()) {
        throw std::runtime_error("the window showed a box: " + boxes->shown.front().toStdString());
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <output folder> <module file> <catalogue file>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists()) {
        std::fprintf(stderr, "screenshot_tour: no folder %s\n", argv[1]);
        return 2;
    }
    try {
        runTour(out, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "screenshot_tour: %s\n", error.what());
        return 1;
    }
    return 0;
}
