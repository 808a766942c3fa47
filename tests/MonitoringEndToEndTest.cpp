// The real window watching a simulated drive: through the port helper's protocol, where the
// editor's own TSmallPort runs "scandeck-tool simulate", and in the editor's own process, as
// "scandeck --simulate" runs it.
#include "EditorOptions.h"
#include "SmallPort.h"
#include "WindowFixture.h"
#include "WordText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTimer>
#include <string>
#include <vector>

using scandeck::makeDefaultServices;
using scandeck::parseEditorOptions;
using scandeck::WindowServices;

namespace {

// Drives the window as a user would, with clicks on its check boxes and a menu action, and
// replaces the wait for the timer by direct calls. Both tests fill in services before loadExample,
// their first use of the window.
class MonitoringEndToEnd : public WindowFixture {
protected:
    void click(const char* name) { QTest::mouseClick(control<QCheckBox>(name), Qt::LeftButton); }
    // Raises the timer's timeout by hand, so one call makes one poll and a test controls their
    // number without waiting for the interval.
    void expire() { QMetaObject::invokeMethod(control<QTimer>("Timer1"), "timeout"); }
    // Gives -1 when no row or more than one is selected, which cannot be mistaken for a step.
    int selectedListRow() {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    /// Loads the example module with the example catalogue beside the editor.
    void loadExample() {
        QFile catalogue(QStringLiteral(SCANDECK_RESOURCES_DIR "/DEDIrazud.ini"));
        ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
        writeCatalogue(catalogue.readAll());
        // The answer must be ready before the action is triggered, because the action asks for the
        // file name.
        files->openAnswer = QStringLiteral(SCANDECK_EXAMPLE_MODULE);
        shownWindow().findChild<QAction*>(QStringLiteral("Fromfile1"))->trigger();
        // A failed assertion here leaves only this helper; the calling test goes on and fails at
        // its own checks.
        ASSERT_TRUE(boxes->messages.empty() && boxes->errors.empty());
    }
    /// The messages of the log's lines, without their times.
    std::vector<std::string> logMessages() {
        std::vector<std::string> messages;
        // Skipping empty parts makes an empty log give an empty list instead of one empty message.
        const QStringList lines = control<QPlainTextEdit>("ListLog")->toPlainText().split(
            QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            // Cuts at the first separator only: "time - a - b" gives "a - b", so a message may
            // contain " - " itself.
            messages.push_back(line.section(QStringLiteral(" - "), 1).toStdString());
        }
        return messages;
    }
};

TEST_F(MonitoringEndToEnd, ARunOfTheWholeScriptIsLoggedAndFollowedInTheList) {
    // The example module: eleven steps and the terminator row, each run as a step.
    constexpr int kSteps = 12;
    // The port starts the tool as its helper, with as many simulated steps as the loop below
    // expects.
    services.port = std::make_shared<scandeck::TSmallPort>(std::vector<std::string>{
        SCANDECK_TOOL_PATH, "simulate", "--steps", std::to_string(kSteps)});
    loadExample();
    // The loop takes the text of row "step" for each poll, so steps and rows must agree before it
    // starts.
    ASSERT_EQ(table().rowCount(), kSteps);
    click("LoggingEn");
    click("CurTest");
    click("MonOnOff");

    // This poll sees a ready drive and logs nothing, but it is needed: the start line depends on a
    // change from ready to running.
    expire(); // ready
    EXPECT_TRUE(logMessages().empty());
    std::vector<std::string> expected{"Selfscan running!"};
    for (int step = 0; step < kSteps; ++step) {
        expire();
        EXPECT_EQ(selectedListRow(), step);
        // Columns 0 and 8 hold the ID and the description. The step is written as two hexadecimal
        // digits, so steps 10 and 11 appear as 0A and 0B.
        expected.push_back("Test " + scandeck::byteToText(static_cast<std::uint8_t>(step)) +
                           " (ID = " + table().subText(step, 0) + ", " + table().subText(step, 8) +
                           ") running.");
    }
    expire(); // ready again
    expected.push_back("Selfscan has interrupted or has ended!");
    expected.push_back("Self-scan ended ready with no error");

    EXPECT_EQ(logMessages(), expected);
    // Most expected lines are built from the table; this fixed text makes sure that the table
    // itself holds the example's data.
    EXPECT_EQ(expected.at(1), "Test 00 (ID = 0030, Example: servo check) running.");
    EXPECT_EQ(selectedListRow(), 0) << "the ready drive's Sector Count is 0";
    EXPECT_EQ(control<QLineEdit>("WinState")->text(), "50");
}

// The example scenario, as a technician practises on it: no helper, the drive in the editor.
TEST_F(MonitoringEndToEnd, TheSimulatedDriveOfTheCommandLineNeedsNoHelper) {
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("practice.txt"));
    const auto options = parseEditorOptions(
        {QStringLiteral("scandeck"), QStringLiteral("--simulate"),
         QStringLiteral(SCANDECK_EXAMPLE_SCENARIO), QStringLiteral("--record"), record});
    // Stops here if the options were refused, as they are dereferenced from the next line on.
    ASSERT_TRUE(options) << options.error();
    const WindowServices real = makeDefaultServices(exeDir(), *options);
    // Only these four services come from the real set. The fixture's own file answers and message
    // boxes stay in use, so no dialog waits for a user.
    services.port = real.port;
    services.channels = real.channels;
    services.simulation = real.simulation;
    services.record = real.record;
    loadExample();
    click("LoggingEn");
    click("CurTest");
    click("MonOnOff");
    // Two polls more than the scenario holds, to show that the last poll is repeated without
    // adding log lines.
    for (std::size_t i = 0; i < options->simulatedPolls.size() + 2; ++i) {
        expire();
    }
    EXPECT_FALSE(QFile::exists(exeDir() + QStringLiteral("scandeck-ports")));

    // How the run ended and every error on the way are said; the lines of before stay.
    const std::vector<std::string> expected = {
        "Selfscan running!",
        "Test 00 (ID = 0030, Example: servo check) running.",
        "Test 01 (ID = 0020, Example: seek test) running.",
        "Test 02 (ID = 0010, Example: read scan) running.",
        "Error 40 (UNC) at step 02, ID 0010",
        "Error 00 at step 02, ID 0010",
        "Test 03 (ID = 0011, Example: write scan) running.",
        "Test 04 (ID = 0010, Example: read scan) running.",
        "Error 10 (IDNF) at step 04, ID 0010",
        "Error 00 at step 04, ID 0010",
        "Test 05 (ID = 00F5, Example: no operation) running.",
        "Test 06 (ID = 0110, Example: read scan) running.",
        "Error 04 (ABRT) at step 06, ID 0110",
        "Selfscan has interrupted or has ended!",
        "Self-scan ended with Status 51 (DRDY DSC ERR) and Error 04 (ABRT)",
    };
    EXPECT_EQ(logMessages(), expected);
    EXPECT_EQ(control<QLineEdit>("WinState")->text(), "51") << "the last poll stays";
    EXPECT_EQ(control<QLineEdit>("WinErr")->text(), "04");

    auto* group = control<QGroupBox>("GroupBox7");
    // The tooltip is rich text, so it is turned into plain text before the comparison.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(group->toolTip()).toPlainText(),
              "Port access is on: watching the simulated drive, scenario "
              "selfscan-with-error.txt.");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            group->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers the event before it returns, so a menu opened by it would already be
    // visible to the next check.
    QApplication::sendEvent(group, &event);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no channels to choose from";

    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // Only the heading line is compared. readLine keeps the line end, hence the newline in the
    // expected text.
    EXPECT_EQ(recorded.readLine(),
              "# ScanDeck record: simulated drive, scenario selfscan-with-error.txt, interval "
              "1000 ms; time Status Head CylHigh CylLow SecNum SecCount Error Data\n");
    EXPECT_TRUE(boxes->errors.empty());
}

} // namespace
