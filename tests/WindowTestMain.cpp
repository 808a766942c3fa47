#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Widget tests need one application object; they run on the offscreen platform, also when
// CTest lists them at build time. Settings go to a folder of their own, never the user's.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        return 1;
    }
    // The channel locks of the editors too: each test process has its own, so that tests that
    // run at once never hold each other's channels.
    QTemporaryDir runtimeFolder;
    if (!runtimeFolder.isValid()) {
        return 1;
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, settingsFolder.path());
        }
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
