// Window-level faults that the random runs found, kept as regular tests.
#include "HexLineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using scandeck::HexLineEdit;

namespace {

void press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// A character typed with Meta or with Ctrl+Alt (AltGr on many layouts) reached the field
// unfiltered, so a full field grew to five characters or took an '@'.
TEST(FuzzFindings, KeysHeldWithMetaOrAltGrInsertNothingPastTheFilter) {
    HexLineEdit field;
    field.setText(QStringLiteral("00F5"));
    field.setCursorPosition(4);
    press(field, Qt::Key_F, Qt::MetaModifier, QStringLiteral("F"));
    press(field, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("@"));
    press(field, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, QString(QChar(0x20AC)));
    EXPECT_EQ(field.text(), QStringLiteral("00F5"));

    // Editing keys and shortcuts still work by their key alone.
    press(field, Qt::Key_Home, Qt::NoModifier, QString());
    press(field, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7F"));
    EXPECT_EQ(field.text(), QStringLiteral("0F5"));
    press(field, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1A"));
    EXPECT_EQ(field.text(), QStringLiteral("00F5"));
    press(field, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("00F5"));
}
