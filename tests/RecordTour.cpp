// Makes the README's record and its pictures: the real main window watches the simulated drive
// ("scandeck-tool simulate --scenario") run the example module's self-scan and records every
// poll with --record's writer, then shows the Log page's menu with "Save log as…".
//
//   record_tour <record file> <module file> <catalogue file> <scandeck-tool> <menu picture>
//
// The drive is polled as fast as it answers; the record's clock is a simulated one that moves
// on by about the default interval, one second, at each poll, so that the record reads like a
// run of twenty minutes.

#include "PollRecordWriter.h"
#include "Services.h"
#include "SmallPort.h"
#include "TourStandIns.h"
#include "ZarevoZode.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using scandeck::Clock;
using scandeck::TZarevoZodeWork;
using scandeck::WindowServices;

namespace {

using tour::SilentSoundPlayer;
using tour::TourFileChooser;
using tour::TourMessageBoxes;

using std::chrono::milliseconds;
using std::chrono::system_clock;

/// One clock for the record and the log: a morning that moves on about a second at each poll.
class TourTime {
public:
    system_clock::time_point now() const { return m_now; }
    void nextPoll() {
        // A timer's ticks are a few milliseconds off now and then.
        m_jitter = (m_jitter * 7 + 3) % 9;
        m_now += milliseconds(996 + m_jitter);
    }

private:
    system_clock::time_point m_now{milliseconds(1741943524000)}; // 2025-03-14 09:12:04 UTC
    int m_jitter = 0;
};

class TourClock : public Clock {
public:
    explicit TourClock(std::shared_ptr<TourTime> time) : m_time(std::move(time)) {}
    QTime now() override {
        const auto ms = std::chrono::duration_cast<milliseconds>(m_time->now().time_since_epoch());
        return QDateTime::fromMSecsSinceEpoch(ms.count()).time();
    }

private:
    std::shared_ptr<TourTime> m_time;
};

struct StepLength {
    int step;
    int polls;
};

// The example module's steps as a drive might run them, in polls of a second.
constexpr StepLength kSteps[] = {
    {0x00, 35},  {0x01, 80}, {0x02, 260}, {0x03, 210}, {0x04, 170}, {0x05, 2},
    {0x06, 190}, {0x07, 55}, {0x08, 140}, {0x09, 115}, {0x0A, 2},   {0x0B, 3},
};

// The scenario's lines: ready, the steps with the heads sweeping the cylinders, a busy poll now
// and then, a few polls with an uncorrectable-data error during the second read scan, ready.
std::string selfScanScenario() {
    std::string text = "# Status Head CylHigh CylLow SecNum SecCount Error Data\n";
    const auto line = [&text](int status, int head, int cylinder, int step, int error) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%02X %02X %02X %02X 01 %02X %02X 0000\n", status,
                      0xA0 | head, (cylinder >> 8) & 0xFF, cylinder & 0xFF, step, error);
        text += buffer;
    };
    for (int i = 0; i < 15; ++i) {
        line(0x50, 0, 0, 0, 0);
    }
    int poll = 0;
    for (const StepLength& s : kSteps) {
        for (int i = 0; i < s.polls; ++i, ++poll) {
            const int cylinder = i * 0xFFFF / s.polls;
            const bool busy = poll % 97 == 41;
            const bool unreadable = s.step == 0x04 && i >= 120 && i < 126;
            line(busy ? 0x90 : 0x10, i % 4, cylinder, s.step, unreadable ? 0x40 : 0);
        }
    }
    for (int i = 0; i < 20; ++i) {
        line(0x50, 0, 0, 0, 0);
    }
    return text;
}

void check(QCheckBox* box) {
    if (box == nullptr) {
        throw std::runtime_error("a monitoring check box is missing");
    }
    box->setChecked(true);
}

void runTour(const QString& recordFile, const QString& moduleFile, const QString& catalogueFile,
             const QString& tool, const QString& menuPicture) {
    QTemporaryDir exeDir;
    if (!exeDir.isValid() ||
        !QFile::copy(catalogueFile,
                     QDir(exeDir.path()).filePath(QStringLiteral("DEDIrazud.ini")))) {
        throw std::runtime_error("cannot copy the catalogue " + catalogueFile.toStdString());
    }
    const QString scenarioFile = QDir(exeDir.path()).filePath(QStringLiteral("scenario.txt"));
    QFile scenario(scenarioFile);
    if (!scenario.open(QIODevice::WriteOnly) ||
        scenario.write(QByteArray::fromStdString(selfScanScenario())) < 0) {
        throw std::runtime_error("cannot write the scenario");
    }
    scenario.close();
    QFile::remove(recordFile);

    auto time = std::make_shared<TourTime>();
    WindowServices services;
    services.port = std::make_shared<scandeck::TSmallPort>(
        std::vector<std::string>{QFile::encodeName(tool).toStdString(), "simulate", "--scenario",
                                 QFile::encodeName(scenarioFile).toStdString()});
    services.sound = std::make_shared<SilentSoundPlayer>();
    services.files = std::make_shared<TourFileChooser>(moduleFile);
    auto boxes = std::make_shared<TourMessageBoxes>();
    services.messages = boxes;
    services.clock = std::make_shared<TourClock>(time);
    services.executableDir = QDir(exeDir.path()).absolutePath() + QLatin1Char('/');
    services.record = std::make_shared<scandeck::PollRecordWriter>(
        QFile::encodeName(recordFile).toStdString(), [time] { return time->now(); });

    TZarevoZodeWork window(services);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        throw std::runtime_error("the main window was never shown");
    }
    check(window.findChild<QCheckBox*>(QStringLiteral("LoggingEn")));
    window.Fromfile1Click();
    check(window.findChild<QCheckBox*>(QStringLiteral("CurTest")));
    check(window.findChild<QCheckBox*>(QStringLiteral("MonOnOff")));
    int polls = 15 + 20;
    for (const StepLength& s : kSteps) {
        polls += s.polls;
    }
    for (int i = 0; i < polls; ++i) {
        window.Timer1Timer();
        time->nextPoll();
    }

    // The Log page with its own menu open, photographed from the screen (the menu is a window
    // of its own).
    window.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("ListLog"));
    log->verticalScrollBar()->setValue(0);
    QTest::qWait(200);
    const QPoint at(330, 60);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, log->viewport()->mapToGlobal(at));
    QApplication::sendEvent(log->viewport(), &event);
    QTest::qWait(400);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        throw std::runtime_error("the Log page's menu did not open");
    }
    const QRect area = window.frameGeometry().united(menu->geometry());
    const QPixmap shot =
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!shot.save(menuPicture, "PNG")) {
        throw std::runtime_error("cannot write " + menuPicture.toStdString());
    }
    std::printf("wrote %s and %s\n", qPrintable(recordFile), qPrintable(menuPicture));
    menu->close();
    window.close();
    if (!boxes->shown.empty()) {
        throw std::runtime_error("the window showed a box: " + boxes->shown.front().toStdString());
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: %s <record file> <module file> <catalogue file> <scandeck-tool> "
                     "<menu picture>\n",
                     argv[0]);
        return 2;
    }
    try {
        runTour(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                QString::fromLocal8Bit(argv[5]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "record_tour: %s\n", error.what());
        return 1;
    }
    return 0;
}
