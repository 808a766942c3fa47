#pragma once

// The main window on fakes, with a data folder of the test's own for module files, and the
// From file / To file commands driven through the menu.

#include "WindowFixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

class ModuleFileFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(m_data.isValid());
    }

    /// Path of `name` in the data folder.
    QString dataPath(const QString& name) const { return m_data.filePath(name); }
    /// The data folder.
    QString dataFolder() const { return m_data.path(); }

    /// A file `name` in the data folder, holding `bytes`.
    QString dataFile(const QString& name, const std::vector<std::uint8_t>& bytes) {
        QString path = dataPath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    /// The whole content of `path`, empty when it cannot be read.
    static std::vector<std::uint8_t> contentOf(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        return {bytes.begin(), bytes.end()};
    }

    /// Runs the menu command `action`.
    void trigger(const char* action) {
        QAction* item = window().findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        item->trigger();
    }
    /// From file, with `path` chosen in the dialog.
    void loadFile(const QString& path) {
        files->openAnswer = path;
        trigger("Fromfile1");
    }
    /// To file, with `path` chosen in the dialog.
    void saveFile(const QString& path) {
        files->saveAnswer = path;
        trigger("Tofile1");
    }

    /// The log's messages without their time of day.
    QStringList logMessages() {
        QStringList messages;
        for (const QString& line : control<QPlainTextEdit>("ListLog")->toPlainText().split(
                 QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            messages << line.section(QStringLiteral(" - "), 1);
        }
        return messages;
    }
    /// The text of VersionSelf.
    QString versionShown() { return control<QLineEdit>("VersionSelf")->text(); }

private:
    QTemporaryDir m_data;
};
