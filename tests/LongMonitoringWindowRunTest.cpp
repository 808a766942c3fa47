// 100,000 polls of the main window against the simulated drive with random registers over a
// 496-row table, the list drawn now and then: every "Test" line in the log names the row that
// the step selects in the list.
#include "WindowFixture.h"
#include "WordText.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <random>

namespace {

constexpr int kPolls = 100000;
constexpr int kRows = 496;

class LongMonitoringWindowRun : public WindowFixture {};

// Lines in the log; an empty log is one empty block.
int lineCount(const QTextDocument& log) {
    return log.blockCount() == 1 && log.firstBlock().text().isEmpty() ? 0 : log.blockCount();
}

} // namespace

TEST_F(LongMonitoringWindowRun, EveryTestLineNamesTheRowTheStepSelects) {
    writeCatalogue("[SELFSCAN TESTS]\n00F5=<b>No operation</b>\n0010=Read scan\n"
                   "[TESTS COLOR]\n00F5=255\n0110=$FF00\n");
    for (int i = 0; i < kRows; ++i) {
        appendRows(1, scandeck::wordToText(static_cast<std::uint16_t>(0x00F0 + i)));
        table().setSubText(i, scandeck::ScriptRow::kDescription, "row " + std::to_string(i));
    }
    shownWindow();
    for (const char* name : {"LoggingEn", "CheckData", "CurTest", "EnSnd", "MonOnOff"}) {
        QTest::mouseClick(control<QCheckBox>(name), Qt::LeftButton);
        ASSERT_TRUE(control<QCheckBox>(name)->isChecked()) << name;
    }
    QTimer* timer1 = control<QTimer>("Timer1");
    const QTextDocument& log = *control<QPlainTextEdit>("ListLog")->document();
    std::mt19937 random(4711);
    const std::uint8_t statuses[] = {0x10, 0x10, 0x10, 0x50, 0x51, 0xD0, 0xD1, 0x00, 0x80};
    int testLines = 0;

    for (int poll = 0; poll < kPolls; ++poll) {
        const auto pick = random() % 11;
        const auto status = static_cast<std::uint8_t>(pick < 9 ? statuses[pick] : random());
        const auto step = static_cast<std::uint8_t>(
            random() % 4 == 0 ? random() : static_cast<std::uint32_t>(poll / 8));
        for (std::uint16_t offset = 0; offset < 8; ++offset) {
            port->setRegister(offset, static_cast<std::uint16_t>(random()));
        }
        port->setRegister(7, status);
        port->setRegister(2, step);
        const int linesBefore = lineCount(log);
        QMetaObject::invokeMethod(timer1, "timeout");

        ASSERT_EQ(table().selectedIndex(), step) << "poll " << poll;
        const QModelIndexList selected = list()->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1) << "poll " << poll;
        ASSERT_EQ(selected.front().row(), step) << "poll " << poll;
        for (int n = linesBefore; n < lineCount(log); ++n) {
            const QString message =
                log.findBlockByNumber(n).text().section(QStringLiteral(" - "), 1);
            if (!message.startsWith(QStringLiteral("Test "))) {
                continue;
            }
            ++testLines;
            ASSERT_EQ(message.toStdString(), "Test " + scandeck::byteToText(step) +
                                                 " (ID = " + table().subText(step, 0) + ", " +
                                                 table().subText(step, 8) + ") running.")
                << "poll " << poll;
        }
        // The fakes record every read and sound; forgetting them keeps a memory profile of
        // this run to the window's own use.
        port->clearReads();
        sound->played.clear();
        if (poll % 1000 == 0) {
            QCoreApplication::processEvents();
        }
    }
    EXPECT_GT(testLines, 1000);
    EXPECT_TRUE(boxes->errors.empty());
}
