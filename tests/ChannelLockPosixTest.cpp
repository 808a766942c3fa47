// The channel locks on Linux: a killed holder leaves none, listing never gets in the way, and
// a lock folder that others may write in is refused.
#include "ChannelLock.h"
#include "ChannelLockFixture.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scandeck {
namespace {

class ChannelLockPosixTest : public ChannelLockFixture {
protected:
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
};

TEST_F(ChannelLockPosixTest, CrashedHolderLeavesNoLockBehind) {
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

TEST_F(ChannelLockPosixTest, ListingNeverHoldsUpATaker) {
    ChannelLock::Attempt first = take("0000:00:01.1/1");
    ASSERT_TRUE(first.lock);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(watchedChannels(folder()).size(), 1U);
        ChannelLock::Attempt other = take("0000:00:01.1/0");
        ASSERT_TRUE(other.lock) << "round " << i;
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
