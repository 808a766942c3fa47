#include "ColourErrorGate.h"
#include "ErrorBox.h"
#include "LogTimeText.h"
#include "QtFileChooser.h"
#include "QtMessageBoxes.h"
#include "ScanDeckResources.h"
#include "ScreenPlacement.h"
#include "Services.h"
#include "StartupText.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using scandeck::applicationTitle;
using scandeck::ColourErrorGate;
using scandeck::errorBoxText;
using scandeck::MessageBoxes;
using scandeck::qtNameFilter;
using scandeck::runGuarded;
using scandeck::scanDeckIcon;
using scandeck::timeFormatWithoutZone;

namespace {

// Keeps errors and plain messages in separate lists, so that a test can check that the right kind
// of box was asked for and the other was not.
class RecordingBoxes : public MessageBoxes {
public:
    void showMessage(QWidget*, const QString& text) override { messages.push_back(text); }
    void showError(QWidget*, const QString& text) override { errors.push_back(text); }
    std::vector<QString> messages;
    std::vector<QString> errors;
};

// The desktop theme as the tests set it, put back afterwards.
class IconTheme : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a test's theme does not leak into the next
    // one.
    ~IconTheme() override {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_name);
    }
    // A theme of one 32-pixel "scandeck" icon of one colour, in `folder`.
    static void makeTheme(const QString& folder) {
        // Makes the whole chain of folders; opening the index and saving the picture below would
        // fail without it.
        QDir(folder).mkpath(QStringLiteral("test/32x32/apps"));
        QFile index(folder + QStringLiteral("/test/index.theme"));
        // An ASSERT in a helper returns from the helper only: the calling test is marked as failed
        // but goes on.
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // The entry in Directories, the section of the same name and the folder made above must
        // agree, or the lookup does not reach the picture.
        index.write("[Icon Theme]\nName=test\nDirectories=32x32/apps\n\n"
                    "[32x32/apps]\nSize=32\nType=Fixed\n");
        // Closing flushes the index to disk before Qt reads the theme.
        index.close();
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(folder + QStringLiteral("/test/32x32/apps/scandeck.png")));
    }

private:
    // Initialised when the fixture is constructed, which is before the test body runs, so both
    // members hold the values from before the change.
    QStringList m_searchPaths = QIcon::themeSearchPaths();
    QString m_name = QIcon::themeName();
};

// Where the desktop theme has no icon of ours, the icon is the picture compiled in, whole.
TEST_F(IconTheme, WithoutTheThemesIconItIsTheBundledPicture) {
    // An empty folder as the only search path keeps a "scandeck" icon in the machine's own theme
    // folders from being taken.
    const testing_files::TempFolder empty;
    QIcon::setThemeSearchPaths({QString::fromStdString(empty.path().string())});
    QIcon::setThemeName(QStringLiteral("none"));
    const QIcon icon = scanDeckIcon();
    const QImage picture(QStringLiteral(SCANDECK_RESOURCES_DIR "/scandeck.png"));
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{picture.size()});
    // Images of different formats compare as unequal, and a pixmap may hold its pixels in another
    // format than the file, hence the conversion.
    EXPECT_EQ(icon.pixmap(picture.size()).toImage().convertToFormat(picture.format()), picture);
}

// The package installs the icon into the theme: the theme's own then wins.
TEST_F(IconTheme, TheThemesIconComesFirst) {
    const testing_files::TempFolder folder;
    const QString root = QString::fromStdString(folder.path().string());
    makeTheme(root);
    QIcon::setThemeSearchPaths({root});
    QIcon::setThemeName(QStringLiteral("test"));
    const QIcon icon = scanDeckIcon();
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    // The size alone could also fit another picture; the red pixel in the middle shows that this
    // is the one makeTheme drew.
    EXPECT_EQ(icon.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
}

// The last character decides: "code 7" ends in a digit and gains a full stop, while "file 'a.bin'"
// ends in a quote and stays as it is. The Cyrillic row shows that letters outside ASCII count too,
// and "x " that a trailing blank is neither trimmed nor followed by a full stop.
TEST(ErrorBoxTest, AddsAFullStopOnlyAfterALetterOrDigit) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("'0x12G4' is not a valid integer value"),
         QStringLiteral("'0x12G4' is not a valid integer value.")},
        {QStringLiteral("code 7"), QStringLiteral("code 7.")},
        {QStringLiteral("Ошибка"), QStringLiteral("Ошибка.")},
        {QStringLiteral("Done."), QStringLiteral("Done.")},
        {QStringLiteral("List of tests is corrupted!"),
         QStringLiteral("List of tests is corrupted!")},
        {QStringLiteral("file 'a.bin'"), QStringLiteral("file 'a.bin'")},
        {QStringLiteral("x "), QStringLiteral("x ")},
        {QString(), QString()},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(errorBoxText(message), shown) << message.toStdString();
    }
}

// A throw becomes one error box and runGuarded returns normally, or the loop below would end. The
// exception's text is taken as UTF-8 and follows the full-stop rule of errorBoxText: "stop!"
// stays, "нет файла" gains one. A thrown int carries no text, so its box is expected to be empty.
TEST(ErrorBoxTest, GuardShowsWhatAHandlerThrowsAndLetsTheCallerGoOn) {
    struct Case {
        const char* what;
        std::function<void()> body;
        std::vector<QString> errors;
    };
    const Case cases[] = {
        {"nothing thrown", [] {}, {}},
        {"runtime error",
         [] { throw std::runtime_error("'zz' is not a valid integer value"); },
         {QStringLiteral("'zz' is not a valid integer value.")}},
        {"logic error ending in '!'",
         [] { throw std::logic_error("stop!"); },
         {QStringLiteral("stop!")}},
        {"UTF-8 message",
         [] { throw std::runtime_error("нет файла"); },
         {QStringLiteral("нет файла.")}},
        {"not a std::exception", [] { throw 42; }, {QString()}},
    };
    for (const Case& c : cases) {
        // New boxes for each case, so that errors of one case cannot count in the next.
        RecordingBoxes boxes;
        runGuarded(boxes, nullptr, c.body);
        EXPECT_EQ(boxes.errors, c.errors) << c.what;
        EXPECT_TRUE(boxes.messages.empty());
    }
}

// Where a window program has nowhere to print, what it says before its window opens is a box.
TEST(ErrorBoxTest, TextSaidBeforeTheWindowReadsInABoxAsInTheStandardErrorBox) {
    using scandeck::StartupText;
    const struct {
        StartupText kind;
        QString said;
        QString boxed;
    } cases[] = {
        {StartupText::Error,
         QStringLiteral("scandeck: --simulate and --channel exclude each other: the simulated "
                        "drive is on no channel\n"),
         QStringLiteral("--simulate and --channel exclude each other: the simulated drive is on "
                        "no channel.")},
        {StartupText::Error, QStringLiteral("scandeck: --record: the file name is empty\n"),
         QStringLiteral("--record: the file name is empty.")},
        {StartupText::Error, QStringLiteral("scandeck: нет файла «модуль.bin»!\n"),
         QStringLiteral("нет файла «модуль.bin»!")},
        {StartupText::Printed, QStringLiteral("scandeck 1.0.0\n"),
         QStringLiteral("scandeck 1.0.0")},
        {StartupText::Printed,
         QStringLiteral("Usage: scandeck [options] [FILE]\n\nOptions:\n  -h\n"),
         QStringLiteral("Usage: scandeck [options] [FILE]\n\nOptions:\n  -h")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scandeck::startupBoxText(c.kind, c.said), c.boxed) << c.said.toStdString();
    }
}

// The folders go first, so the full stop in "my.tools" has no effect. The name is then cut at its
// first full stop, not its last: "scan.deck.bin" gives "scan", not "scan.deck".
TEST(ErrorBoxTest, ApplicationTitleIsTheFileNameCutBeforeItsFirstFullStop) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/usr/bin/scandeck"), QStringLiteral("scandeck")},
        {QStringLiteral("C:/Tools/ZarevoZode.exe"), QStringLiteral("ZarevoZode")},
        {QStringLiteral("/opt/my.tools/scan.deck.bin"), QStringLiteral("scan")},
    };
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(applicationTitle(path), title) << path.toStdString();
    }
}

// At 150 % on a 1024 x 768 screen the designed place of the main window runs off the bottom.
TEST(ScreenPlacementTest, AShownWindowIsMovedOnlyAsFarAsItsScreensAreaNeeds) {
    QWidget probe;
    const QRect area = probe.screen()->availableGeometry();
    const int w = area.width();
    const int h = area.height();
    // Where the frame must end up: the edge of the area it ran over.
    using Edge = std::function<bool(const QRect& frame)>;
    const Edge bottom = [&area](const QRect& frame) { return frame.bottom() == area.bottom(); };
    const Edge right = [&area](const QRect& frame) { return frame.right() == area.right(); };
    // A frame moved to the corner may land a frame margin in (the offscreen platform's does).
    const Edge topLeft = [&area](const QRect& frame) {
        return area.contains(frame.topLeft()) &&
               (frame.topLeft() - area.topLeft()).manhattanLength() <= 4;
    };
    const struct {
        const char* what;
        QRect asked; // relative to the area's top left
        Edge edge;   // none: where it was put
    } cases[] = {
        {"fits", {135, 116, 200, 100}, nullptr},
        {"runs off the bottom", {135, h - 50, 200, 100}, bottom},
        {"runs off the right", {w - 150, 20, 200, 100}, right},
        {"above and left of the area", {-40, -30, 200, 100}, topLeft},
        {"larger than the area", {135, 116, w + 50, h + 40}, topLeft},
    };
    const auto shown = [&area](QWidget& window, const QRect& asked) {
        window.setFixedSize(asked.size());
        window.move(area.topLeft() + asked.topLeft());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(0); // the fit once the showing is done
        return window.frameGeometry();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget left(nullptr, Qt::Window);
        const QRect unmoved = shown(left, c.asked);
        QWidget kept(nullptr, Qt::Window);
        scandeck::keepInsideScreen(kept);
        const QRect frame = shown(kept, c.asked);
        if (!c.edge) {
            EXPECT_EQ(frame, unmoved) << "a window that fits stays where it was put";
            continue;
        }
        EXPECT_TRUE(c.edge(frame)) << frame.x() << "," << frame.y();
        if (c.asked.width() < w && c.asked.height() < h) {
            EXPECT_TRUE(area.contains(frame));
        }
    }
}

// The main window as Windows places it at 125 %, 150 % and 200 % on small screens, in the
// screen's pixels: its designed place and size, a frame of 8 and a title bar of 31 at 100 %,
// and a taskbar of 40 at the bottom, all scaled.
TEST(ScreenPlacementTest, TheMainWindowAtLargeScalingsEndsOnSmallScreens) {
    const QRect designed(135, 116, 592, 391);
    const struct {
        QSize screen;
        double scale;
    } cases[] = {
        {{1024, 768}, 1.25}, {{1024, 768}, 1.5}, {{1024, 768}, 2.0},
        {{1280, 800}, 1.25}, {{1280, 800}, 1.5}, {{1280, 800}, 2.0},
    };
    const auto scaled = [](int length, double scale) { return qRound(length * scale); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height()) +
                     " at " + std::to_string(c.scale));
        const int border = scaled(8, c.scale);
        const QRect area(0, 0, c.screen.width(), c.screen.height() - scaled(40, c.scale));
        const QRect frame(scaled(designed.x(), c.scale) - border,
                          scaled(designed.y(), c.scale) - scaled(31, c.scale),
                          scaled(designed.width(), c.scale) + 2 * border,
                          scaled(designed.height(), c.scale) + scaled(31, c.scale) + border);
        const QRect placed = frame.translated(scandeck::shiftInto(frame, area));
        EXPECT_EQ(placed.size(), frame.size());
        // On an axis where it fits, wholly inside; where it does not, from the area's start, so
        // that the title bar stays on the screen.
        if (frame.width() <= area.width()) {
            EXPECT_TRUE(placed.left() >= area.left() && placed.right() <= area.right())
                << placed.left() << ".." << placed.right();
        } else {
            EXPECT_EQ(placed.left(), area.left());
        }
        if (frame.height() <= area.height()) {
            EXPECT_TRUE(placed.top() >= area.top() && placed.bottom() <= area.bottom())
                << placed.top() << ".." << placed.bottom();
        } else {
            EXPECT_EQ(placed.top(), area.top());
        }
        if (area.contains(frame)) {
            EXPECT_EQ(placed, frame) << "a window that fits stays where it was put";
        }
    }
}

// Each description and the pattern after it become "description (patterns)": ';' between patterns
// turns into a blank and ';;' joins the pairs. Text without '|' comes back unchanged.
TEST(FileChooserTest, PairsOfDescriptionAndPatternBecomeQtFilters) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("All modules|*.bin;*.dmp;*.rpm|Binary modules|*.bin|All files|*.*"),
         QStringLiteral(
             "All modules (*.bin *.dmp *.rpm);;Binary modules (*.bin);;All files (*.*)")},
        {QStringLiteral("Binary modules (*.bin)"), QStringLiteral("Binary modules (*.bin)")},
    };
    for (const auto& [given, qt] : cases) {
        EXPECT_EQ(qtNameFilter(given), qt);
    }
}

// The blank next to the dropped t goes with it, whether it stood before or after. The t in 'et' is
// quoted, and so literal text in a Qt time format, and stays.
TEST(LogTimeTextTest, TimeZoneFieldsAreDropped) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("HH:mm:ss t"), QStringLiteral("HH:mm:ss")},
        {QStringLiteral("h:mm:ss AP t"), QStringLiteral("h:mm:ss AP")},
        {QStringLiteral("t HH:mm:ss"), QStringLiteral("HH:mm:ss")},
        {QStringLiteral("HH 'h' mm 'et' ss"), QStringLiteral("HH 'h' mm 'et' ss")},
        {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm:ss")},
    };
    for (const auto& [format, withoutZone] : cases) {
        EXPECT_EQ(timeFormatWithoutZone(format), withoutZone) << format.toStdString();
    }
}

// Key and value count as a pair: "yy" under a known key and "zz" under a new key are both first
// reports. The calls build on the gate's memory, so their order matters.
TEST(ColourErrorGateTest, EachKeyAndValueIsReportedOnce) {
    ColourErrorGate gate;
    EXPECT_TRUE(gate.firstReport("00F5", "zz"));
    EXPECT_FALSE(gate.firstReport("00F5", "zz"));
    EXPECT_TRUE(gate.firstReport("00F5", "yy"));
    EXPECT_TRUE(gate.firstReport("0010", "zz"));
    EXPECT_FALSE(gate.firstReport("0010", "zz"));
}

} // namespace
