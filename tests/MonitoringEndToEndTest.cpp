// The real window watching a simulated drive through the port helper's protocol: the editor's
// own TSmallPort runs "scandeck-tool simulate", which answers as a drive running a script.
#include "SmallPort.h"
#include "WindowFixture.h"
#include "WordText.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <string>
#include <vector>

namespace {

class MonitoringEndToEnd : public WindowFixture {
protected:
    void click(const char* name) { QTest::mouseClick(control<QCheckBox>(name), Qt::LeftButton); }
    void expire() { QMetaObject::invokeMethod(control<QTimer>("Timer1"), "timeout"); }
    int selectedListRow() {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    /// The messages of the log's lines, without their times.
    std::vector<std::string> logMessages() {
        std::vector<std::string> messages;
        const QStringList lines = control<QPlainTextEdit>("ListLog")->toPlainText().split(
            QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            messages.push_back(line.section(QStringLiteral(" - "), 1).toStdString());
        }
        return messages;
    }
};

TEST_F(MonitoringEndToEnd, ARunOfTheWholeScriptIsLoggedAndFollowedInTheList) {
    // The example module: eleven steps and the terminator row, each run as a step.
    constexpr int kSteps = 12;
    services.port = std::make_shared<scandeck::TSmallPort>(std::vector<std::string>{
        SCANDECK_TOOL_PATH, "simulate", "--steps", std::to_string(kSteps)});
    QFile catalogue(QStringLiteral(SCANDECK_RESOURCES_DIR "/DEDIrazud.ini"));
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    writeCatalogue(catalogue.readAll());
    files->openAnswer = QStringLiteral(SCANDECK_EXAMPLE_MODULE);
    shownWindow().findChild<QAction*>(QStringLiteral("Fromfile1"))->trigger();
    ASSERT_EQ(table().rowCount(), kSteps);
    ASSERT_TRUE(boxes->messages.empty() && boxes->errors.empty());
    click("LoggingEn");
    click("CurTest");
    click("MonOnOff");

    expire(); // ready
    EXPECT_TRUE(logMessages().empty());
    std::vector<std::string> expected{"Selfscan running!"};
    for (int step = 0; step < kSteps; ++step) {
        expire();
        EXPECT_EQ(selectedListRow(), step);
        expected.push_back("Test " + scandeck::byteToText(static_cast<std::uint8_t>(step)) +
                           " (ID = " + table().subText(step, 0) + ", " + table().subText(step, 8) +
                           ") running.");
    }
    expire(); // ready again
    expected.push_back("Selfscan has interrupted or has ended!");

    EXPECT_EQ(logMessages(), expected);
    EXPECT_EQ(expected.at(1), "Test 00 (ID = 0030, Example: servo check) running.");
    EXPECT_EQ(selectedListRow(), 0) << "the ready drive's Sector Count is 0";
    EXPECT_EQ(control<QLineEdit>("WinState")->text(), "50");
}

} // namespace
