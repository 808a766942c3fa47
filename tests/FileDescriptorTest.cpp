/*
 * Checks that FileDescriptor closes what it owns exactly when it should, using the ends of real
 * pipes. PipeEnds keeps the plain numbers, so isOpenInProcess() can ask the kernel about them
 * after the owner has gone or given them up. A freed number may be reused, so nothing may open a
 * descriptor between a close and its check.
 */
#include "FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace scandeck {
namespace {

bool isOpenInProcess(int fd) {
    // Only EBADF means that the number is not open; another error still counts as open.
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Both ends of a fresh pipe, each owned by nobody yet.
struct PipeEnds {
    PipeEnds() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        read = fds[0];
        write = fds[1];
    }
    int read = -1;
    int write = -1;
};

TEST(FileDescriptor, ClosesWhatItHoldsAtTheEndOfItsScope) {
    const PipeEnds ends;
    {
        const FileDescriptor reading(ends.read);
        const FileDescriptor writing(ends.write);
        EXPECT_TRUE(reading.isOpen());
        EXPECT_EQ(reading.get(), ends.read);
    }
    EXPECT_FALSE(isOpenInProcess(ends.read));
    EXPECT_FALSE(isOpenInProcess(ends.write));
    EXPECT_FALSE(FileDescriptor().isOpen());
    EXPECT_FALSE(FileDescriptor(-1).isOpen());
}

TEST(FileDescriptor, MovingHandsTheDescriptorOnAndClosesItOnce) {
    const PipeEnds ends;
    FileDescriptor first(ends.read);
    FileDescriptor second(std::move(first));
    // What a move leaves behind is part of the contract.
    EXPECT_FALSE(first.isOpen()); // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_EQ(second.get(), ends.read);

    FileDescriptor third(ends.write);
    // The write end that `third` held must be closed here, or it would leak.
    third = std::move(second);
    EXPECT_FALSE(isOpenInProcess(ends.write)) << "the descriptor it held is closed";
    EXPECT_EQ(third.get(), ends.read);
    EXPECT_TRUE(isOpenInProcess(ends.read));

    FileDescriptor& same = third;
    // Closing the old descriptor before taking the new one would lose it here, as both are the
    // same.
    third = std::move(same);
    EXPECT_EQ(third.get(), ends.read) << "moving onto itself keeps it";
    third.reset();
    EXPECT_FALSE(third.isOpen());
    EXPECT_FALSE(isOpenInProcess(ends.read));
}

TEST(FileDescriptor, ReleaseGivesItUpOpenAndResetTakesAnother) {
    const PipeEnds ends;
    int released = -1;
    {
        FileDescriptor held(ends.read);
        // After release() the destructor has nothing to close, so the read end outlives this
        // scope.
        released = held.release();
        EXPECT_FALSE(held.isOpen());
    }
    EXPECT_EQ(released, ends.read);
    EXPECT_TRUE(isOpenInProcess(ends.read));

    FileDescriptor held(ends.write);
    held.reset(released);
    EXPECT_FALSE(isOpenInProcess(ends.write));
    EXPECT_EQ(held.get(), ends.read);
}

} // namespace
} // namespace scandeck
