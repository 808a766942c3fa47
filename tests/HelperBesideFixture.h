#pragma once

// The main window with its real port access (TSmallPort and the channel list of the helper
// beside the editor), where the helper is a script that runs the stand-in helper and notes the
// arguments of every start. Everything else outside the process is faked as in WindowFixture.

#include "EditorOptions.h"
#include "HelperChannels.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTimer>
#include <string>

class HelperBesideFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(scandeck::saveChannel({})) << "a clean choice for every test";
    }

    /// Puts `scandeck-ports` beside the editor: the stand-in helper in `mode`, serving a ready
    /// drive; `executable` false leaves it without the right to run.
    void placeHelper(const std::string& mode, bool executable = true) {
        QFile helper(helperPath());
        helper.remove();
        ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
        helper.write(("#!/bin/sh\necho \"$*\" >> '" + runsPath().toStdString() +
                      "'\nexec " PORT_HELPER_STUB " '" + mode + "' 1234 1 2 3 4 5 6 50 \"$@\"\n")
                         .c_str());
        helper.close();
        helper.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         : QFile::ReadOwner | QFile::WriteOwner);
    }

    /// Gives the window of the next window() the editor's own port access, as it starts with
    /// the command-line `options`.
    void useRealPortAccess(const scandeck::EditorOptions& options = {}) {
        const scandeck::WindowServices real = scandeck::makeDefaultServices(exeDir(), options);
        services.port = real.port;
        services.channels = real.channels;
    }

    QString helperPath() const { return exeDir() + QStringLiteral("scandeck-ports"); }
    QString runsPath() const { return exeDir() + QStringLiteral("helper-runs.txt"); }
    /// The arguments of each start of the helper, oldest first ("" for none).
    QStringList helperRuns() const {
        QFile runs(runsPath());
        if (!runs.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(runs.readAll()).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }
    /// The arguments of each start of the helper to serve a channel (not to list them).
    QStringList serveRuns() const {
        QStringList runs = helperRuns();
        runs.removeIf([](const QString& run) { return run.contains(QStringLiteral("--list")); });
        return runs;
    }
    /// The arguments of the `count`th start to serve, once it has come (a start does not wait
    /// for the helper); "(not started)" if it does not come.
    QString serveRun(int count) {
        (void)QTest::qWaitFor([&] { return serveRuns().size() >= count; }, 2000);
        return serveRuns().value(count - 1, QStringLiteral("(not started)"));
    }

    void click(const char* name) { QTest::mouseClick(control<QCheckBox>(name), Qt::LeftButton); }
    void expire() { QMetaObject::invokeMethod(control<QTimer>("Timer1"), "timeout"); }
    QGroupBox* group() { return control<QGroupBox>("GroupBox7"); }
    /// The tooltip of the monitoring group as the user reads it.
    QString groupToolTip() {
        return QTextDocumentFragment::fromHtml(group()->toolTip()).toPlainText();
    }
    QStringList logLines() {
        return control<QPlainTextEdit>("ListLog")->toPlainText().split(QLatin1Char('\n'),
                                                                       Qt::SkipEmptyParts);
    }
    /// Lets queued work run, such as a box that a poll asked for.
    void settle() { QTest::qWait(20); }
};
