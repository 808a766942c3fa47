// The window on a system without port access (Windows): the real window with the port reader
// that such a system has, which never touches a port.

#include "UnavailablePortReader.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

class AccessInformation : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Replaced before the test first asks for the window, so monitoring meets a reader without
        // port access from its first poll.
        services.port =
            std::make_shared<scandeck::UnavailablePortReader>(scandeck::windowsPortAccessReason());
    }
    void click(const char* name) { QTest::mouseClick(control<QCheckBox>(name), Qt::LeftButton); }
    // Fires the timer's signal by name, so a poll happens at once instead of after the timer's
    // interval.
    void expire() { QMetaObject::invokeMethod(control<QTimer>("Timer1"), "timeout"); }
};

TEST_F(AccessInformation, IsSaidOnceInAnInformationBoxNotAsAnErrorAtEachPoll) {
    shownWindow();
    click("LoggingEn");
    // Two runs of three expiries give six polls; a notice repeated per poll or per run would raise
    // the counts below above one.
    for (int run = 0; run < 2; ++run) {
        click("MonOnOff");
        for (int poll = 0; poll < 3; ++poll) {
            expire();
        }
        // Runs the event loop while monitoring is still on, so events already queued are handled
        // before the switch-off.
        QTest::qWait(20);
        click("MonOnOff");
    }
    EXPECT_TRUE(boxes->errors.empty());
    // Stops the test here when no box came, since front() needs an element.
    ASSERT_EQ(boxes->messages.size(), 1u) << "once, over two runs of monitoring";
    const QString box = boxes->messages.front();
    EXPECT_TRUE(box.startsWith("The registers of this PC's drives cannot be read from Windows"))
        << box.toStdString();
    EXPECT_TRUE(box.contains("\"ScanDeck (simulated drive)\" from the Start menu"));
    // Skipping empty parts keeps a trailing line break from counting as an entry.
    const QStringList log =
        control<QPlainTextEdit>("ListLog")->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].endsWith(" - Port access is off: Windows lets a program read I/O ports "
                                "only through a kernel driver, and ScanDeck ships none"))
        << log[0].toStdString();
}

} // namespace
