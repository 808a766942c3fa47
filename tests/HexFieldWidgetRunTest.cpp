// The real parameter field under a long random run of keys, shortcuts, pastes and clicks: it
// never holds more than four characters, nor anything but 0-9 and A-F.
#include "HexLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using scandeck::HexLineEdit;

namespace {

// Qt does not derive a key event's text from its key code or modifiers, so both are given here.
// The same text therefore goes with each modifier: Ctrl+V arrives with the text "v".
struct Key {
    int key;
    QString text;
};

// Keys with the text they type, and editing keys without any.
const std::vector<Key> kKeys = {
    {Qt::Key_0, QStringLiteral("0")},
    {Qt::Key_7, QStringLiteral("7")},
    {Qt::Key_A, QStringLiteral("a")},
    {Qt::Key_F, QStringLiteral("F")},
    {Qt::Key_G, QStringLiteral("g")},
    {Qt::Key_X, QStringLiteral("x")},
    {Qt::Key_Space, QStringLiteral(" ")},
    {Qt::Key_Minus, QStringLiteral("-")},
    {0x0430, QString(QChar(0x0430))},
    {Qt::Key_Return, QStringLiteral("\r")},
    {Qt::Key_Escape, QStringLiteral("\x1B")},
    {Qt::Key_Backspace, QStringLiteral("\b")},
    {Qt::Key_Delete, QStringLiteral("\x7F")},
    {Qt::Key_Left, QString()},
    {Qt::Key_Right, QString()},
    {Qt::Key_Home, QString()},
    {Qt::Key_End, QString()},
    {Qt::Key_Insert, QString()},
    {Qt::Key_V, QStringLiteral("v")},
    {Qt::Key_Z, QStringLiteral("z")},
    {Qt::Key_Y, QStringLiteral("y")},
    {Qt::Key_K, QStringLiteral("k")},
    {Qt::Key_U, QStringLiteral("u")},
    {Qt::Key_D, QStringLiteral("d")},
};

// Qt::NoModifier stands twice so that plain typing comes up in two of ten draws, and the field
// fills often enough for the length limit to matter.
const std::vector<Qt::KeyboardModifiers> kModifiers = {
    Qt::NoModifier,     Qt::NoModifier,
    Qt::ShiftModifier,  Qt::ControlModifier,
    Qt::AltModifier,    Qt::ControlModifier | Qt::AltModifier,
    Qt::MetaModifier,   Qt::ControlModifier | Qt::ShiftModifier,
    Qt::KeypadModifier, Qt::GroupSwitchModifier,
};

// Texts that fit, run too long, mix junk with digits, hold control characters or a non-ASCII
// letter, and a null string.
const std::vector<QString> kClipboard = {QStringLiteral("12"),
                                         QStringLiteral("abcdef12"),
                                         QStringLiteral("zz 9-"),
                                         QStringLiteral("\b\b"),
                                         QString(QChar(0x00E9)) + QStringLiteral("C"),
                                         QString()};

bool validField(const QString& text) {
    static const QRegularExpression valid(QStringLiteral("^[0-9A-F]{0,4}$"));
    return valid.match(text).hasMatch();
}

} // namespace

// Starts from a full field, so the first digit typed without a selection already meets the limit
// of four.
TEST(HexFieldWidgetRun, FieldStaysFourHexDigitsUnderRandomInput) {
    HexLineEdit field;
    field.setText(QStringLiteral("00F5"));
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.setFocus();
    // The fixed seed makes a failing event number repeatable. Plain remainders are used because
    // the standard fixes the numbers of mt19937 but not those of its distributions.
    std::mt19937 random(1234);
    for (int event = 0; event < 20000; ++event) {
        // Of 20 values, 0 clicks, 1 changes the clipboard and the other 18 send a key.
        const auto choice = random() % 20;
        QString what;
        if (choice == 0) {
            QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 5));
            what = QStringLiteral("click");
        } else if (choice == 1) {
            // This alone leaves the field as it is; the text gets in when a later draw happens to
            // be a paste shortcut such as Ctrl+V.
            QGuiApplication::clipboard()->setText(kClipboard[random() % kClipboard.size()]);
            what = QStringLiteral("clipboard");
        } else {
            const Key& key = kKeys[random() % kKeys.size()];
            const Qt::KeyboardModifiers modifiers = kModifiers[random() % kModifiers.size()];
            QKeyEvent press(QEvent::KeyPress, key.key, modifiers, key.text);
            QKeyEvent release(QEvent::KeyRelease, key.key, modifiers, key.text);
            // sendEvent delivers at once and takes no ownership, so the events can live on the
            // stack and the check below already sees their effect.
            QApplication::sendEvent(&field, &press);
            QApplication::sendEvent(&field, &release);
            what = QStringLiteral("key %1 text '%2' modifiers %3")
                       .arg(key.key, 0, 16)
                       .arg(key.text)
                       .arg(static_cast<int>(modifiers), 0, 16);
        }
        // Checked after every event and fatal at the first failure, so the message names the event
        // that broke the rule and not a later one that inherited the bad text.
        ASSERT_TRUE(validField(field.text())) << "event " << event << " (" << what.toStdString()
                                              << ") left " << field.text().toStdString();
    }
}
