/*
 * Checks where a sound file and the sound module are looked for, and that the player falls back to
 * a beep when either cannot be used. QtSoundPlayer takes a folder, the module's path and a
 * callback for the beep; where a beep is expected, the callback counts, so the fallback shows as a
 * number. The parameterised cases put a sound file in place first, which leaves the module as the
 * reason to beep.
 */
#include "QtSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using scandeck::findSoundFile;
using scandeck::QtSoundPlayer;
using scandeck::soundModuleBeside;

// No test here plays a sound: the player is only asked to load its module, or to play where
// it must beep instead, and the beep is counted rather than made.

namespace {

void touch(const QTemporaryDir& dir, const QString& name) {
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
    EXPECT_EQ(findSoundFile("StartSelf.wav", QString(), QString()), QString());
}

TEST(SoundModule, IsLookedForInLibBesideTheExecutablesFolder) {
    // The trailing slash makes no difference: both forms drop the last folder, bin, and go on to
    // lib beside it.
    EXPECT_EQ(soundModuleBeside("/opt/scandeck/bin/"), "/opt/scandeck/lib/libscandeck-sound.so");
    EXPECT_EQ(soundModuleBeside("/work/build/dev/bin"), "/work/build/dev/lib/libscandeck-sound.so");
}

TEST(SoundModule, TheBuiltModuleLoads) {
    QtSoundPlayer player(QString(), QStringLiteral(SCANDECK_SOUND_MODULE), [] {});
    EXPECT_TRUE(player.loadModule());
    EXPECT_TRUE(player.loadModule()) << "a second call keeps the loaded module";
}

// A sound file that is there, with a module that cannot be used: every play beeps.
class UnusableSoundModule : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        touch(folder, "StartSelf.wav");
        // This file exists under the module's name but holds plain text, so loading it fails on
        // its content and not on its absence.
        QFile notALibrary(folder.filePath("libscandeck-sound.so"));
        ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
        notALibrary.write("not a shared object\n");
    }

    QTemporaryDir folder;
};

TEST_P(UnusableSoundModule, GivesTheBeepForEveryPlay) {
    // The parameters are fixed before the temporary folder exists, so its path replaces FOLDER
    // here. The third parameter has no placeholder and reaches the player as a bare file name.
    const QString module = QString::fromUtf8(GetParam()).replace("FOLDER", folder.path());
    int beeps = 0;
    QtSoundPlayer player(folder.path(), module, [&beeps] { ++beeps; });

    EXPECT_FALSE(player.loadModule());
    player.play("StartSelf.wav");
    // The second play must beep again: a load that has already failed may not silence later plays.
    player.play("StartSelf.wav");
    EXPECT_EQ(beeps, 2);
}

INSTANTIATE_TEST_SUITE_P(Modules, UnusableSoundModule,
                         ::testing::Values("FOLDER/missing/libscandeck-sound.so",
                                           "FOLDER/libscandeck-sound.so", "libscandeck-sound.so"));

TEST(SoundPlayer, BeepsForAMissingFileWithoutLoadingTheModule) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    int beeps = 0;
    QtSoundPlayer player(empty.path(), QStringLiteral("/nonexistent/libscandeck-sound.so"),
                         [&beeps] { ++beeps; });
    player.play("NoSuchSound.wav");
    EXPECT_EQ(beeps, 1);
}

} // namespace
