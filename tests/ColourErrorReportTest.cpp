/*
 * Checks when and how often a ColourErrorGate passes a reported message to its callback. A report
 * shows nothing at once, so the tests run the event loop by hand and then look at what the
 * callback collected.
 */
#include "ColourErrorGate.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using scandeck::ColourErrorGate;

namespace {

const std::string kZz = "'zz' is not a valid integer value";
const std::string kYy = "'yy' is not a valid integer value";

// A report is shown after the drawing that met it, once per key and message.
TEST(ColourErrorReport, EachFirstFailureIsShownOnceTheEventLoopRunsAgain) {
    QObject window;
    QStringList shown;
    ColourErrorGate gate(&window, [&shown](const QString& message) { shown << message; });
    gate.report("00F5", kZz);
    gate.report("00F5", kZz);
    EXPECT_TRUE(shown.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{QString::fromStdString(kZz)});

    // The first pair stays known after it was shown, so its repeat adds nothing. A new message for
    // 00F5 and a new key with the old message add one each: three in total.
    gate.report("00F5", kZz);
    gate.report("00F5", kYy);
    gate.report("0010", kZz);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (QStringList{QString::fromStdString(kZz), QString::fromStdString(kYy),
                                  QString::fromStdString(kZz)}));
}

TEST(ColourErrorReport, AMessageIsShownUpToAZeroCharacter) {
    QObject window;
    QStringList shown;
    ColourErrorGate gate(&window, [&shown](const QString& message) { shown << message; });
    using namespace std::string_literals;
    // The s suffix keeps the characters after the zero; a plain literal would be cut there before
    // the gate saw it.
    gate.report("0010", "'0x1\0;' is not a valid integer value"s);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{QStringLiteral("'0x1")});
}

TEST(ColourErrorReport, NothingIsShownForAWindowThatIsGone) {
    auto window = std::make_unique<QObject>();
    int shown = 0;
    ColourErrorGate gate(window.get(), [&shown](const QString&) { ++shown; });
    gate.report("00F5", kZz);
    // The window goes while its report is still waiting for the event loop.
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
}

} // namespace
