/*
 * Checks the order in which findSoundFile tries its two folders, with temporary folders that hold
 * empty files under the names of sounds.
 */
#include "QtSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touch(const QTemporaryDir& dir, const QString& name) {
    // Opening for writing creates the file, and it stays empty: the lookups below depend on its
    // name and place.
    QFile file(QDir(dir.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(SoundFile, IsLookedForInTheWorkingDirectoryFirstThenBesideTheExecutable) {
    QTemporaryDir working;
    QTemporaryDir beside;
    ASSERT_TRUE(working.isValid() && beside.isValid());
    touch(working, "StartSelf.wav");
    touch(beside, "StartSelf.wav");
    touch(beside, "EndSelf.wav");
    QDir(working.path()).mkdir("EndSelf.wav"); // a folder of that name is no sound

    const QString besideDir = beside.path() + QLatin1Char('/');
    EXPECT_EQ(findSoundFile("StartSelf.wav", working.path(), besideDir),
              QDir(working.path()).filePath("StartSelf.wav"));
    EXPECT_EQ(findSoundFile("EndSelf.wav", working.path(), besideDir),
              QDir(beside.path()).filePath("EndSelf.wav"));
    EXPECT_EQ(findSoundFile("Other.wav", working.path(), besideDir), QString());
    // Empty folder names give no match, although both temporary folders hold that file.
    EXPECT_EQ(findSoundFile("StartSelf.wav", QString(), QString()), QString());
}

} // namespace
