#include "ModuleFile.h"

#include "FileOperations.h"
#include "TempFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using scandeck::FileOperations;
using scandeck::readFileHead;
using scandeck::writeFileSafely;
using testing_files::readBytes;
using testing_files::TempFolder;
using testing_files::writeBytes;

namespace {

std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

// The real system calls, with one of them made to fail the way a full or broken disk does.
class FaultyOperations : public FileOperations {
public:
    enum class Fault { None, NoTemporary, FullDisk, WriteTakesNothing, SyncFails, RenameFails };

    explicit FaultyOperations(Fault fault, std::size_t bytesBeforeFull = 1000)
        : m_fault(fault), m_room(bytesBeforeFull) {}

    int makeTemporary(std::string& pathTemplate) override {
        if (m_fault == Fault::NoTemporary) {
            errno = EACCES;
            return -1;
        }
        return FileOperations::makeTemporary(pathTemplate);
    }
    ssize_t writeAt(int fd, const void* buffer, std::size_t count, off_t offset) override {
        if (m_fault == Fault::WriteTakesNothing) {
            return 0;
        }
        if (m_fault == Fault::FullDisk && !m_restoring) {
            if (m_room == 0) {
                m_restoring = true; // the disk fills once; writing back old bytes succeeds
                errno = ENOSPC;
                return -1;
            }
            const std::size_t taken = std::min(count, m_room);
            m_room -= taken;
            return FileOperations::writeAt(fd, buffer, taken, offset);
        }
        return FileOperations::writeAt(fd, buffer, count, offset);
    }
    int sync(int fd) override {
        if (m_fault == Fault::SyncFails) {
            errno = EIO;
            return -1;
        }
        return FileOperations::sync(fd);
    }
    int renameFile(const std::string& from, const std::string& to) override {
        if (m_fault == Fault::RenameFails) {
            errno = EXDEV;
            return -1;
        }
        return FileOperations::renameFile(from, to);
    }

private:
    Fault m_fault;
    std::size_t m_room;
    bool m_restoring = false;
};

} // namespace

TEST(ReadFileHead, ReadsASmallFileWhole) {
    TempFolder folder;
    const auto bytes = pattern(4096, 3);
    writeBytes(folder.file("m.bin"), bytes);
    const auto read = readFileHead(folder.file("m.bin"), 8192);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bytes, bytes);
}

TEST(ReadFileHead, ReadsOnlyTheHeadOfAHugeSparseFile) {
    TempFolder folder;
    const std::string path = folder.file("huge.dmp");
    writeBytes(path, pattern(100, 1));
    ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
    const auto read = readFileHead(path, 8192);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.bytes.size(), 8192u);
    EXPECT_EQ(std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.begin() + 100),
              pattern(100, 1));
    EXPECT_EQ(read.bytes[8191], 0);
}

TEST(ReadFileHead, EmptyFileReadsAsNoBytes) {
    TempFolder folder;
    writeBytes(folder.file("empty.bin"), {});
    const auto read = readFileHead(folder.file("empty.bin"), 8192);
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.bytes.empty());
}

// None of these may block or be read: the FIFO has no writer, /dev/zero never ends.
TEST(ReadFileHead, RefusesWhatIsNoRegularFileWithTheReason) {
    TempFolder folder;
    const std::string fifo = folder.file("pipe.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {folder.path().string(), std::strerror(EISDIR)},
        {fifo, "Is a named pipe, not a regular file"},
        {"/dev/zero", "Is a device, not a regular file"},
        {folder.file("missing.bin"), std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto read = readFileHead(c.path, 8192);
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_EQ(read.error, c.reason);
    }
}

TEST(WriteFileSafely, CreatesANewFileWithTheUsualPermissions) {
    TempFolder folder;
    const std::string path = folder.file("new.bin");
    const mode_t mask = ::umask(022);
    const auto written = writeFileSafely(path, pattern(4096, 5));
    ::umask(mask);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(readBytes(path), pattern(4096, 5));
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"new.bin"});
}

TEST(WriteFileSafely, ReplacesAnExistingFileAndKeepsItsPermissions) {
    TempFolder folder;
    const std::string path = folder.file("old.bin");
    writeBytes(path, pattern(9000, 1));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const auto written = writeFileSafely(path, pattern(4096, 2));
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(readBytes(path), pattern(4096, 2));
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"old.bin"});
}

TEST(WriteFileSafely, FailsWithTheSystemsReasonAndLeavesNothingBehind) {
    TempFolder folder;
    ASSERT_EQ(::mkdir(folder.file("dir.bin").c_str(), 0755), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {folder.file("no-such-folder/m.bin"), std::strerror(ENOENT)},
        {folder.file("dir.bin"), std::strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto written = writeFileSafely(c.path, pattern(4096, 2));
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.error, c.reason);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"dir.bin"});
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir.bin")));
}

TEST(WriteFileSafely, AFailedStepLeavesTheTargetByteForByteAndNoTemporaryFile) {
    using Fault = FaultyOperations::Fault;
    struct Case {
        const char* name;
        Fault fault;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"full disk", Fault::FullDisk, std::strerror(ENOSPC)},
        {"write takes nothing", Fault::WriteTakesNothing, std::strerror(ENOSPC)},
        {"sync fails", Fault::SyncFails, std::strerror(EIO)},
        {"rename fails", Fault::RenameFails, std::strerror(EXDEV)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("m.bin");
        writeBytes(path, pattern(3000, 9));
        FaultyOperations ops(c.fault);
        const auto written = writeFileSafely(path, pattern(4096, 4), ops);
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.error, c.reason);
        EXPECT_EQ(readBytes(path), pattern(3000, 9));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"m.bin"});
    }
}

TEST(WriteFileSafely, WritesInPlaceWhenTheFolderTakesNoTemporaryFile) {
    for (const std::size_t oldSize : {std::size_t{100}, std::size_t{9000}}) {
        SCOPED_TRACE(oldSize);
        TempFolder folder;
        const std::string path = folder.file("m.bin");
        writeBytes(path, pattern(oldSize, 9));
        FaultyOperations ops(FaultyOperations::Fault::NoTemporary);
        const auto written = writeFileSafely(path, pattern(4096, 4), ops);
        ASSERT_TRUE(written.ok) << written.error;
        EXPECT_EQ(readBytes(path), pattern(4096, 4));
    }
}

TEST(WriteFileSafely, NoTemporaryFileAndNoTargetReportsTheFolder) {
    TempFolder folder;
    FaultyOperations ops(FaultyOperations::Fault::NoTemporary);
    const auto written = writeFileSafely(folder.file("m.bin"), pattern(4096, 4), ops);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error, std::strerror(EACCES));
    EXPECT_TRUE(folder.names().empty());
}

// In place, a full disk hits after some bytes went over the old content; they are put back.
TEST(WriteFileSafely, AFailedWriteInPlaceRestoresTheTarget) {
    for (const std::size_t oldSize : {std::size_t{100}, std::size_t{2000}, std::size_t{9000}}) {
        SCOPED_TRACE(oldSize);
        TempFolder folder;
        const std::string path = folder.file("m.bin");
        writeBytes(path, pattern(oldSize, 9));

        class FullInPlace : public FaultyOperations {
        public:
            FullInPlace() : FaultyOperations(Fault::FullDisk, 1500) {}
            int makeTemporary(std::string&) override {
                errno = EROFS;
                return -1;
            }
        } ops;
        const auto written = writeFileSafely(path, pattern(4096, 4), ops);
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.error, std::strerror(ENOSPC));
        EXPECT_EQ(readBytes(path), pattern(oldSize, 9));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"m.bin"});
    }
}
