// Menu entries whose action opens a modal file dialog, chosen as a technician chooses them: the
// dialog runs inside the menu's own mouse or key handler. A native dialog (Windows' own) runs a
// message loop that is no QEventLoop: it delivers Qt's posted events, deferred deletions too, at
// the level of the handler that opened it, where a nested QEventLoop holds them back. The
// chooser here does the same, so a menu that deletes itself when it closes is deleted while its
// handler still runs.

#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <functional>

namespace {

// Answers like FakeFileChooser, after a modal dialog of its own that delivers the posted events
// as a native dialog's message loop does. It notes whether the menu that was open
// when the action started is still there after the dialog.
class NativeLikeFileChooser : public FakeFileChooser {
public:
    QString chooseOpenFile(QWidget* parent, const QString& folder, const QString& filter) override {
        runDialog(parent);
        return FakeFileChooser::chooseOpenFile(parent, folder, filter);
    }
    QString chooseSaveFile(QWidget* parent, const QString& folder, const QString& filter,
                           const QString& defaultSuffix) override {
        runDialog(parent);
        return FakeFileChooser::chooseSaveFile(parent, folder, filter, defaultSuffix);
    }

    /// The menus whose action runs now; set before the action is chosen.
    std::vector<QPointer<QMenu>> menus;
    int dialogs = 0;
    bool menusOutlivedDialog = true;

private:
    void runDialog(QWidget* parent) {
        QDialog dialog(parent);
        dialog.setModal(true);
        dialog.show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialog.hide();
        ++dialogs;
        for (const QPointer<QMenu>& menu : menus) {
            menusOutlivedDialog = menusOutlivedDialog && !menu.isNull();
        }
    }
};

QMenu* activeMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

class MenuDialog : public WindowFixture {
protected:
    void SetUp() override {
        files = chooser;
        WindowFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
    }

    QString path(const QString& name) const { return m_files.filePath(name); }

    /// Opens the context menu of `target` as a right click does.
    static QMenu* rightClick(QWidget* target) {
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        return activeMenu();
    }

    /// Chooses the entry `caption` of the open menu `menu` with the mouse.
    void clickEntry(QMenu& menu, const QString& caption) {
        QAction* entry = nullptr;
        for (QAction* action : menu.actions()) {
            if (action->text() == caption) {
                entry = action;
            }
        }
        ASSERT_NE(entry, nullptr) << caption.toStdString();
        chooser->menus = {&menu};
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
    }

    /// Walks the open list menu down to entry `index`, into its submenu, and takes the
    /// submenu's first entry with the keyboard.
    void keyIntoSubmenu(int index) {
        QMenu* menu = activeMenu();
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i <= index; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        QTest::keyClick(menu, Qt::Key_Right);
        QMenu* submenu = activeMenu();
        ASSERT_NE(submenu, menu) << "no submenu opened";
        chooser->menus = {menu, submenu};
        QTest::keyClick(submenu, Qt::Key_Return);
    }

    static QByteArray contentOf(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(no file)");
    }

    std::shared_ptr<NativeLikeFileChooser> chooser = std::make_shared<NativeLikeFileChooser>();

private:
    QTemporaryDir m_files;
};

TEST_F(MenuDialog, SaveLogAsFromTheLogPagesMenuSurvivesANativeDialogEveryTime) {
    shownWindow();
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QTest::mouseClick(control<QCheckBox>("LoggingEn"), Qt::LeftButton);
    window().AddToLog(QStringLiteral("a line"));
    auto* log = control<QPlainTextEdit>("ListLog");

    const QString saved = path(QStringLiteral("run log.txt"));
    chooser->saveAnswer = saved;
    for (int time = 1; time <= 3; ++time) {
        QMenu* menu = rightClick(log->viewport());
        ASSERT_NE(menu, nullptr) << "opening " << time;
        clickEntry(*menu, QStringLiteral("Save log as\u2026"));
        EXPECT_EQ(chooser->dialogs, time);
        EXPECT_TRUE(chooser->menusOutlivedDialog) << "opening " << time;
        EXPECT_EQ(activeMenu(), nullptr) << "the menu closed";
        EXPECT_EQ(contentOf(saved), log->toPlainText().toUtf8() + '\n');
        window().AddToLog(QStringLiteral("another line"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_LE(log->findChildren<QMenu*>().size(), 1) << "the closed menus go";
    EXPECT_TRUE(boxes->errors.empty());
}

TEST_F(MenuDialog, TheListsLoadAndSaveEntriesRunTheirDialogsFromTheKeyboard) {
    shownWindow();
    const QString module = path(QStringLiteral("module.bin"));
    appendRows(2);
    table().setSelectedIndex(0);
    // Save is the list menu's sixth entry, Load its fifth: saved, then read back (rows made
    // without a loaded header are no module's, which the load says in its own box).
    const struct {
        int entry;
        const char* what;
    } steps[] = {{5, "save"}, {4, "load"}};
    chooser->saveAnswer = module;
    chooser->openAnswer = module;
    int dialogs = 0;
    for (const auto& step : steps) {
        ASSERT_NE(rightClick(list()->viewport()), nullptr) << step.what;
        keyIntoSubmenu(step.entry);
        EXPECT_EQ(chooser->dialogs, ++dialogs) << step.what;
        EXPECT_TRUE(chooser->menusOutlivedDialog) << step.what;
        EXPECT_EQ(activeMenu(), nullptr) << step.what;
    }
    EXPECT_EQ(QFileInfo(module).size(), 4096);
    EXPECT_EQ(chooser->saveRequests.size(), 1u);
    EXPECT_EQ(chooser->openFilters.size(), 1u);
    EXPECT_TRUE(boxes->errors.empty());
}

} // namespace
