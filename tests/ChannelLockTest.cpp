#include "ChannelLock.h"

#include "TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scandeck {
namespace {

class ChannelLockTest : public ::testing::Test {
protected:
    std::string folder() const { return m_folder.path().string(); }

    ChannelLock::Attempt take(const std::string& key) {
        Result<ChannelLock::Attempt> attempt = ChannelLock::take(folder(), key);
        EXPECT_TRUE(attempt) << (attempt ? "" : attempt.error());
        return attempt ? std::move(attempt).value() : ChannelLock::Attempt{};
    }

    /// A child process that takes the lock of `key` and waits to be killed.
    pid_t childHolding(const std::string& key) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            Result<ChannelLock::Attempt> attempt = ChannelLock::take(folder(), key);
            const char taken = attempt && attempt->lock ? 'y' : 'n';
            if (::write(ready[1], &taken, 1) != 1) {
                std::_Exit(1);
            }
            ::pause();
            std::_Exit(0);
        }
        ::close(ready[1]);
        char taken = 0;
        EXPECT_EQ(::read(ready[0], &taken, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(taken, 'y');
        return child;
    }

    testing_files::TempFolder m_folder;
};

TEST_F(ChannelLockTest, SecondTakerIsToldWhoWatches) {
    ChannelLock::Attempt first = take("0000:00:01.1/1");
    ASSERT_TRUE(first.lock);
    EXPECT_FALSE(first.heldBy);

    // Another descriptor of the same process is another editor to the lock.
    ChannelLock::Attempt second = take("0000:00:01.1/1");
    EXPECT_FALSE(second.lock);
    ASSERT_TRUE(second.heldBy);
    EXPECT_EQ(second.heldBy->pid, ::getpid());
    EXPECT_EQ(second.heldBy->key, "0000:00:01.1/1");
    EXPECT_EQ(second.heldBy->since.size(), 19U) << second.heldBy->since;
    EXPECT_EQ(watcherText(*second.heldBy), "the ScanDeck window that opened at " +
                                               second.heldBy->since.substr(11) + " (process " +
                                               std::to_string(::getpid()) + ")");

    ChannelLock::Attempt other = take("0000:00:01.1/0");
    EXPECT_TRUE(other.lock) << "another channel is free";
}

TEST_F(ChannelLockTest, ReleasedLockIsFreeAgainAndListedNoMore) {
    {
        ChannelLock::Attempt first = take("default");
        ASSERT_TRUE(first.lock);
        const std::vector<ChannelWatcher> watched = watchedChannels(folder());
        ASSERT_EQ(watched.size(), 1U);
        EXPECT_EQ(watched[0].key, "default");
        EXPECT_EQ(watched[0].pid, ::getpid());
    }
    EXPECT_TRUE(watchedChannels(folder()).empty());
    EXPECT_TRUE(take("default").lock);
}

TEST_F(ChannelLockTest, CrashedHolderLeavesNoLockBehind) {
    const pid_t child = childHolding("0000:03:00.0/1");
    ChannelLock::Attempt whileAlive = take("0000:03:00.0/1");
    ASSERT_TRUE(whileAlive.heldBy);
    EXPECT_EQ(whileAlive.heldBy->pid, child);

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Its file is still there; the lock on it is not.
    EXPECT_TRUE(watchedChannels(folder()).empty());
    EXPECT_TRUE(take("0000:03:00.0/1").lock);
}

TEST_F(ChannelLockTest, ListingNeverHoldsUpATaker) {
    ChannelLock::Attempt first = take("0000:00:01.1/1");
    ASSERT_TRUE(first.lock);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(watchedChannels(folder()).size(), 1U);
        ChannelLock::Attempt other = take("0000:00:01.1/0");
        ASSERT_TRUE(other.lock) << "round " << i;
    }
}

TEST(ChannelLockText, KeysMakeFileNamesAndTextsReadBack) {
    EXPECT_EQ(channelLockKey(""), "default");
    EXPECT_EQ(channelLockKey("0000:00:01.1/1"), "0000:00:01.1/1");
    EXPECT_EQ(channelLockFileName("0000:00:01.1/1"), "0000-00-01.1-1.lock");

    const ChannelWatcher watcher{"0000:00:01.1/1", 4321, "2027-01-05 09:14:02"};
    const std::optional<ChannelWatcher> back = parseChannelLockText(channelLockText(watcher));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, watcher.key);
    EXPECT_EQ(back->pid, 4321);
    EXPECT_EQ(back->since, watcher.since);
    for (const char* broken : {"", "key=x\n", "pid=12\n", "key=x\npid=0\n", "key=x\npid=1a\n",
                               "key=x\npid=12\njunk\n"}) {
        EXPECT_FALSE(parseChannelLockText(broken)) << broken;
    }
}

TEST(ChannelLockFolder, RuntimeFolderOfOthersIsRefused) {
    testing_files::TempFolder runtime;
    const std::string mine = (runtime.path() / "scandeck").string();
    ASSERT_EQ(::mkdir(mine.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(mine.c_str(), 0777), 0);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const Result<std::string> open = channelLockFolder();
    EXPECT_FALSE(open) << "a folder that others may write in holds no trustworthy lock";
    ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
    const Result<std::string> own = channelLockFolder();
    ASSERT_TRUE(own) << own.error();
    EXPECT_EQ(*own, mine);
    if (old) {
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

} // namespace
} // namespace scandeck
