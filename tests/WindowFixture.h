#pragma once

// A main window wired to fakes of everything outside the process, for widget tests.
// Link WindowTestMain.cpp for the application object.

#include "FakePortReader.h"
#include "ScriptTable.h"
#include "Services.h"
#include "ZarevoZode.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

/// Records the boxes it is asked to show instead of showing them.
class FakeMessageBoxes : public scandeck::MessageBoxes {
public:
    void showMessage(QWidget*, const QString& text) override { messages.push_back(text); }
    void showError(QWidget*, const QString& text) override { errors.push_back(text); }

    std::vector<QString> messages;
    std::vector<QString> errors;
};

/// Answers file choices with preset names and records what it was asked.
class FakeFileChooser : public scandeck::FileChooser {
public:
    QString chooseOpenFile(QWidget*, const QString& folder, const QString& filter) override {
        openFolders.push_back(folder);
        openFilters.push_back(filter);
        return openAnswer;
    }
    QString chooseSaveFile(QWidget*, const QString& folder, const QString& filter,
                           const QString& defaultSuffix) override {
        saveRequests.push_back({folder, filter, defaultSuffix});
        return saveAnswer;
    }

    struct SaveRequest {
        QString folder;
        QString filter;
        QString defaultSuffix;
    };
    /// What chooseOpenFile gives; empty means cancelled.
    QString openAnswer;
    /// What chooseSaveFile gives; empty means cancelled.
    QString saveAnswer;
    std::vector<QString> openFolders;
    std::vector<QString> openFilters;
    std::vector<SaveRequest> saveRequests;
};

/// A clock that shows a set time.
class FakeClock : public scandeck::Clock {
public:
    QTime now() override { return time; }
    QTime time{13, 5, 9};
};

/// Records the sounds it is asked to play.
class FakeSoundPlayer : public scandeck::SoundPlayer {
public:
    void play(const QString& bareName) override { played.push_back(bareName); }
    std::vector<QString> played;
};

/// Builds a TZarevoZodeWork on fakes, with a temporary folder as the executable's folder.
/// Write a catalogue with writeCatalogue() before or after the window is made: every lookup
/// reads the file anew.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_exeDir.isValid());
        services.port = port;
        services.sound = sound;
        services.files = files;
        services.messages = boxes;
        services.clock = clock;
        services.executableDir = QDir(m_exeDir.path()).absolutePath() + QLatin1Char('/');
    }

    void TearDown() override { m_window.reset(); }

    /// The window, made on first use with the services as they are then.
    scandeck::TZarevoZodeWork& window() {
        if (!m_window) {
            m_window = std::make_unique<scandeck::TZarevoZodeWork>(services);
        }
        return *m_window;
    }
    /// Shows the window and waits until it is exposed.
    scandeck::TZarevoZodeWork& shownWindow() {
        scandeck::TZarevoZodeWork& w = window();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    /// Destroys the window (it is made anew on the next window()).
    void destroyWindow() { m_window.reset(); }

    /// The window's script table.
    scandeck::ScriptTable& table() { return window().scriptTable(); }

    /// The window's control `name` of type T; fails the test when there is none.
    template <class T> T* control(const char* name) {
        T* found = window().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no control " << name;
        return found;
    }
    QTableView* list() { return control<QTableView>("ListView1"); }
    QString labStep() { return control<QLabel>("LabStep")->text(); }

    /// Appends `count` rows with ID `idText` and P1 ... P7 "0000".
    void appendRows(int count, const std::string& idText = "00F5") {
        for (int i = 0; i < count; ++i) {
            scandeck::ScriptRow row;
            row.subTexts[0] = idText;
            for (std::size_t k = 1; k <= 7; ++k) {
                row.subTexts[k] = "0000";
            }
            table().appendRow(row);
        }
    }

    /// Writes "DEDIrazud.ini" with `content` into the executable's folder.
    void writeCatalogue(const QByteArray& content) {
        QFile file(services.executableDir + QStringLiteral("DEDIrazud.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    /// The executable's folder given to the window, with a trailing separator.
    QString exeDir() const { return services.executableDir; }

    std::shared_ptr<scandeck::FakePortReader> port = std::make_shared<scandeck::FakePortReader>();
    std::shared_ptr<FakeSoundPlayer> sound = std::make_shared<FakeSoundPlayer>();
    std::shared_ptr<FakeFileChooser> files = std::make_shared<FakeFileChooser>();
    std::shared_ptr<FakeMessageBoxes> boxes = std::make_shared<FakeMessageBoxes>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    /// The services the window is made with; change them before the first window().
    scandeck::WindowServices services;

private:
    QTemporaryDir m_exeDir;
    std::unique_ptr<scandeck::TZarevoZodeWork> m_window;
};
