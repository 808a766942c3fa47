// The channel locks on every system: one holder per channel, who it is, and the lock's text.
#include "ChannelLock.h"

#include "ChannelLockFixture.h"

#include <gtest/gtest.h>

namespace scandeck {
namespace {

using ChannelLockTest = ChannelLockFixture;

TEST_F(ChannelLockTest, SecondTakerIsToldWhoWatches) {
    // `first` has to live to the end of the test. Dropping the attempt lets the lock go, and the
    // second take would then succeed.
    ChannelLock::Attempt first = take("0000:00:01.1/1");
    ASSERT_TRUE(first.lock);
    EXPECT_FALSE(first.heldBy);

    // Another descriptor of the same process is another editor to the lock.
    ChannelLock::Attempt second = take("0000:00:01.1/1");
    EXPECT_FALSE(second.lock);
    ASSERT_TRUE(second.heldBy);
    EXPECT_GT(second.heldBy->pid, 0);
    EXPECT_EQ(second.heldBy->key, "0000:00:01.1/1");
    // A time such as "2027-01-05 09:14:02" has 19 characters. The date and the space fill the
    // first 11, so `substr(11)` below leaves "09:14:02", the part that the watcher's text shows.
    EXPECT_EQ(second.heldBy->since.size(), 19U) << second.heldBy->since;
    EXPECT_EQ(watcherText(*second.heldBy), "the ScanDeck window that opened at " +
                                               second.heldBy->since.substr(11) + " (process " +
                                               std::to_string(::getpid()) + ")");

    ChannelLock::Attempt other = take("0000:00:01.1/0");
    EXPECT_TRUE(other.lock) << "another channel is free";
}

TEST_F(ChannelLockTest, ReleasedLockIsFreeAgainAndListedNoMore) {
    {
        // No release is called: the end of this block destroys `first`, and that alone must free
        // the channel and take it off the list.
        ChannelLock::Attempt first = take("default");
        ASSERT_TRUE(first.lock);
        const std::vector<ChannelWatcher> watched = watchedChannels(folder());
        ASSERT_EQ(watched.size(), 1U);
        EXPECT_EQ(watched[0].key, "default");
        EXPECT_GT(watched[0].pid, 0);
    }
    EXPECT_TRUE(watchedChannels(folder()).empty());
    EXPECT_TRUE(take("default").lock);
}

TEST(ChannelLockText, KeysMakeFileNamesAndTextsReadBack) {
    EXPECT_EQ(channelLockKey(""), "default");
    EXPECT_EQ(channelLockKey("0000:00:01.1/1"), "0000:00:01.1/1");
    // The colons and the slash of the key become dashes, while the dot stays.
    EXPECT_EQ(channelLockFileName("0000:00:01.1/1"), "0000-00-01.1-1.lock");

    const ChannelWatcher watcher{"0000:00:01.1/1", 4321, "2027-01-05 09:14:02"};
    const std::optional<ChannelWatcher> back = parseChannelLockText(channelLockText(watcher));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, watcher.key);
    EXPECT_EQ(back->pid, 4321);
    EXPECT_EQ(back->since, watcher.since);
    // Each text breaks one rule: nothing at all, no pid, no key, a pid of zero, a pid with a
    // letter after its digit, and a line that is no name and value.
    for (const char* broken : {"", "key=x\n", "pid=12\n", "key=x\npid=0\n", "key=x\npid=1a\n",
                               "key=x\npid=12\njunk\n"}) {
        EXPECT_FALSE(parseChannelLockText(broken)) << broken;
    }
}

} // namespace
} // namespace scandeck
