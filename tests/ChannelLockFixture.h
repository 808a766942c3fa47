#pragma once

// A lock folder of its own for each test, and taking a lock in it as an editor does.

#include "ChannelLock.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace scandeck {

class ChannelLockFixture : public ::testing::Test {
protected:
    std::string folder() const { return m_folder.path().string(); }

    /// Takes the lock of `key`; a failure to try (not a lock held by another) fails the test.
    ChannelLock::Attempt take(const std::string& key) {
        Result<ChannelLock::Attempt> attempt = ChannelLock::take(folder(), key);
        EXPECT_TRUE(attempt) << (attempt ? "" : attempt.error());
        return attempt ? std::move(attempt).value() : ChannelLock::Attempt{};
    }

    testing_files::TempFolder m_folder;
};

} // namespace scandeck
