/*
 * Runs readFileHead and writeFileSafely against real files in a temporary folder and checks the
 * bytes, permissions, folder entries and error texts they leave. Failures that are hard to provoke
 * are played by subclasses of FileOperations, which make a system call fail or alter its answer
 * and pass the rest on to the real one. A test builds its folder, hands such an object to
 * writeFileSafely as the last argument, and compares the target and the listing with what is
 * expected. Some of these objects carry state from call to call, so loops over cases make a new
 * one for each save.
 */
#include "ModuleFile.h"

#include "FileOperations.h"
#include "TempFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using scandeck::FileOperations;
using scandeck::readFileHead;
using scandeck::writeFileSafely;
using testing_files::readBytes;
using testing_files::TempFolder;
using testing_files::writeBytes;

namespace {

// Gives test content in which byte i is seed + 7 * i modulo 256, so seed 3 starts 3, 10, 17. Two
// contents with different seeds differ at every position, so a single old byte left among new ones
// fails a comparison.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

// Follows a symbolic link, as stat does, and drops the file type and the setuid, setgid and sticky
// bits, so results compare directly with values such as 0644. It uses EXPECT because the ASSERT
// macros need a void function.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

// The real system calls, with one of them made to fail the way a full or broken disk does.
class FaultyOperations : public FileOperations {
public:
    enum class Fault { None, NoTemporary, FullDisk, WriteTakesNothing, SyncFails, RenameFails };

    // bytesBeforeFull matters for FullDisk alone. The default of 1000 is below the 4096 bytes that
    // the tests save, so the write stops part of the way through.
    explicit FaultyOperations(Fault fault, std::size_t bytesBeforeFull = 1000)
        : m_fault(fault), m_room(bytesBeforeFull) {}

    int makeTemporary(std::string& pathTemplate) override {
        // No system call runs on this path, so errno has to be set by hand for the caller to have
        // a reason.
        if (m_fault == Fault::NoTemporary) {
            errno = EACCES;
            return -1;
        }
        return FileOperations::makeTemporary(pathTemplate);
    }
    ssize_t writeAt(int fd, const void* buffer, std::size_t count, off_t offset) override {
        // Returning 0 leaves errno untouched, yet the tests expect the text of ENOSPC for it. The
        // writer has to treat zero progress as a failure by itself; a loop that just tried again
        // would not end.
        if (m_fault == Fault::WriteTakesNothing) {
            return 0;
        }
        // With 1000 bytes of room and a request for 4096, the first call writes 1000 and returns
        // that short count, and the next finds no room and fails with ENOSPC. From then on
        // m_restoring sends each write straight to the disk.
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
    // Set by the first ENOSPC and not cleared again, so a second save with the same object would
    // meet no fault.
    bool m_restoring = false;
};

} // namespace

TEST(ReadFileHead, ReadsASmallFileWhole) {
    TempFolder folder;
    const auto bytes = pattern(4096, 3);
    writeBytes(folder.file("m.bin"), bytes);
    const auto read = readFileHead(folder.file("m.bin"), 8192);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->bytes, bytes);
}

TEST(ReadFileHead, ReadsOnlyTheHeadOfAHugeSparseFile) {
    TempFolder folder;
    const std::string path = folder.file("huge.dmp");
    writeBytes(path, pattern(100, 1));
    // Growing the file this way leaves a hole of almost 1 GiB that reads as zeros and takes hardly
    // any space where sparse files are supported. Byte 8191, checked below, lies in that hole.
    ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
    const auto read = readFileHead(path, 8192);
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read->bytes.size(), 8192u);
    EXPECT_EQ(std::vector<std::uint8_t>(read->bytes.begin(), read->bytes.begin() + 100),
              pattern(100, 1));
    EXPECT_EQ(read->bytes[8191], 0);
}

TEST(ReadFileHead, EmptyFileReadsAsNoBytes) {
    TempFolder folder;
    writeBytes(folder.file("empty.bin"), {});
    const auto read = readFileHead(folder.file("empty.bin"), 8192);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read->bytes.empty());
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
    // A folder and a missing file are reported in the system's own words for EISDIR and ENOENT.
    // Being a pipe or a device is no error to the system, so those cases have wording of their
    // own.
    const std::vector<Case> cases = {
        {folder.path().string(), std::strerror(EISDIR)},
        {fifo, "Is a named pipe, not a regular file"},
        {"/dev/zero", "Is a device, not a regular file"},
        {folder.file("missing.bin"), std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto read = readFileHead(c.path, 8192);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.reason);
    }
}

TEST(WriteFileSafely, CreatesANewFileWithTheUsualPermissions) {
    TempFolder folder;
    const std::string path = folder.file("new.bin");
    // The mask belongs to the whole process. Setting it to 022 makes the expected mode 0666 less
    // 022, that is 0644, whoever runs the test, and it is put back before the first ASSERT could
    // leave the function.
    const mode_t mask = ::umask(022);
    const auto written = writeFileSafely(path, pattern(4096, 5));
    ::umask(mask);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(readBytes(path), pattern(4096, 5));
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"new.bin"});
}

TEST(WriteFileSafely, ReplacesAnExistingFileAndKeepsItsPermissions) {
    TempFolder folder;
    const std::string path = folder.file("old.bin");
    // The old content is longer than the new, 9000 bytes against 4096, so a tail left over from it
    // would show in the comparison.
    writeBytes(path, pattern(9000, 1));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const auto written = writeFileSafely(path, pattern(4096, 2));
    ASSERT_TRUE(written.ok()) << written.error();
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
        int systemError;
    };
    const std::vector<Case> cases = {
        {folder.file("no-such-folder/m.bin"), std::strerror(ENOENT), ENOENT},
        {folder.file("dir.bin"), std::strerror(EISDIR), EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto written = writeFileSafely(c.path, pattern(4096, 2));
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.error(), c.reason);
        // The failure keeps the system's error number for a caller that acts on it.
        EXPECT_EQ(written.systemError(), c.systemError);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"dir.bin"});
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir.bin")));
}

// Each case fails in a different way, and the target must keep its 3000 old bytes in all of them.
// NoTemporary is not among the cases, because an existing target is then written in place and the
// save succeeds.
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
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.error(), c.reason);
        EXPECT_EQ(readBytes(path), pattern(3000, 9));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"m.bin"});
    }
}

TEST(WriteFileSafely, WritesInPlaceWhenTheFolderTakesNoTemporaryFile) {
    // One old file is shorter than the 4096 new bytes and has to grow; the other is longer and
    // must lose its last 4904 bytes, since writing over a file does not shorten it.
    for (const std::size_t oldSize : {std::size_t{100}, std::size_t{9000}}) {
        SCOPED_TRACE(oldSize);
        TempFolder folder;
        const std::string path = folder.file("m.bin");
        writeBytes(path, pattern(oldSize, 9));
        FaultyOperations ops(FaultyOperations::Fault::NoTemporary);
        const auto written = writeFileSafely(path, pattern(4096, 4), ops);
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(readBytes(path), pattern(4096, 4));
    }
}

// Without an old file there is nothing to write in place, so the save reports why the temporary
// file failed, here EACCES, and it must not create the target on the way.
TEST(WriteFileSafely, NoTemporaryFileAndNoTargetReportsTheFolder) {
    TempFolder folder;
    FaultyOperations ops(FaultyOperations::Fault::NoTemporary);
    const auto written = writeFileSafely(folder.file("m.bin"), pattern(4096, 4), ops);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.error(), std::strerror(EACCES));
    EXPECT_TRUE(folder.names().empty());
}

// In place, a full disk hits after some bytes went over the old content; they are put back.
TEST(WriteFileSafely, AFailedWriteInPlaceRestoresTheTarget) {
    // The disk takes 1500 bytes before it is full. That is more than the 100-byte file held, so it
    // must be cut back, and less than the 2000 and 9000 bytes of the others, where the overwritten
    // part must return and the rest must stay.
    for (const std::size_t oldSize : {std::size_t{100}, std::size_t{2000}, std::size_t{9000}}) {
        SCOPED_TRACE(oldSize);
        TempFolder folder;
        const std::string path = folder.file("m.bin");
        writeBytes(path, pattern(oldSize, 9));

        // FaultyOperations holds one fault at a time and this test needs two: FullDisk goes to the
        // base, and the refusal of a temporary file is added by overriding makeTemporary. EROFS
        // differs from the expected ENOSPC, so the reported reason is shown to be that of the
        // write.
        class FullInPlace : public FaultyOperations {
        public:
            FullInPlace() : FaultyOperations(Fault::FullDisk, 1500) {}
            int makeTemporary(std::string&) override {
                errno = EROFS;
                return -1;
            }
        } ops;
        const auto written = writeFileSafely(path, pattern(4096, 4), ops);
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.error(), std::strerror(ENOSPC));
        EXPECT_EQ(readBytes(path), pattern(oldSize, 9));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"m.bin"});
    }
}

namespace {

// A character device with the numbers of the null device, made in `folder`; empty when this
// process may not make device nodes.
std::string makeNullDeviceNode(const TempFolder& folder, const std::string& name) {
    std::string path = folder.file(name);
    // Making a device node takes a privilege that ordinary users lack, so a failure here is a
    // normal outcome: the caller gets an empty string and leaves the device cases out.
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        return {};
    }
    return path;
}

// A listening-free UNIX socket bound at `path`; the descriptor stays open until the end.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying at most one byte less than the array holds keeps the terminating zero of the
        // zeroed address. A longer path would be cut here, and the size check below turns that
        // into bound() == false instead of a socket under another name.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        m_bound = m_fd >= 0 && path.size() < sizeof address.sun_path &&
                  ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would hold the same descriptor and close it a second time.
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

struct NodeState {
    mode_t type;
    // The numbers of the device that the node stands for, from st_rdev, not those of the file
    // system it lies on.
    dev_t device;
    ino_t inode;
    bool operator==(const NodeState& other) const {
        return type == other.type && device == other.device && inode == other.inode;
    }
};

// Uses lstat, so a link is described by its own type and inode and not by those of the device it
// points to.
NodeState nodeState(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return {static_cast<mode_t>(info.st_mode & S_IFMT), info.st_rdev, info.st_ino};
}

// The real system calls, with the file system of chosen paths or descriptors given as one of
// the kernel's own; nothing here touches the real /proc or /sys.
class KernelFileSystemOperations : public FaultyOperations {
public:
    KernelFileSystemOperations(Fault fault, std::string kernelPath, bool openFileToo,
                               decltype(statfs::f_type) magic)
        : FaultyOperations(fault), m_kernelPath(std::move(kernelPath)), m_openFileToo(openFileToo),
          m_magic(magic) {}

    int statFileSystem(const std::string& path, struct statfs& info) override {
        const int result = FileOperations::statFileSystem(path, info);
        // The answer is altered after a successful real call, so the other fields stay genuine and
        // a real failure passes through. The match is on the exact text of the path, so it has to
        // be spelled as the writer asks for it.
        if (result == 0 && path == m_kernelPath) {
            info.f_type = m_magic;
        }
        return result;
    }
    int statOpenFileSystem(int fd, struct statfs& info) override {
        const int result = FileOperations::statOpenFileSystem(fd, info);
        if (result == 0 && m_openFileToo) {
            info.f_type = m_magic;
        }
        return result;
    }
    ssize_t writeAt(int fd, const void* buffer, std::size_t count, off_t offset) override {
        // Counted before the fault is applied, so attempts that then fail count too, and a total
        // of 0 means that no write was tried.
        ++writes;
        return FaultyOperations::writeAt(fd, buffer, count, offset);
    }
    int writes = 0;

private:
    std::string m_kernelPath;
    // Kept apart from the path so that a test can let the check by name pass and the check of the
    // opened file fail. A descriptor has no path to compare, so the flag answers for every one.
    bool m_openFileToo;
    decltype(statfs::f_type) m_magic;
};

} // namespace

// Whatever is no regular file is refused with the reason and stays what it was: a device node
// is not replaced by a file, and nothing is written into it.
TEST(WriteFileSafely, RefusesATargetThatIsNoRegularFile) {
    TempFolder folder;
    const std::string fifo = folder.file("pipe.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = folder.file("dir.bin");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    const BoundSocket socket(folder.file("socket.bin"));
    ASSERT_TRUE(socket.bound());
    const std::string device = makeNullDeviceNode(folder, "null.bin");
    struct Case {
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {
        {fifo, "Is a named pipe, not a regular file"},
        {dir, std::strerror(EISDIR)},
        {folder.file("socket.bin"), "Is a socket, not a regular file"},
    };
    if (!device.empty()) {
        cases.push_back({device, "Is a device, not a regular file"});
        // A link is followed, so a link to a device is refused for the device.
        std::filesystem::create_symlink(device, folder.file("link-to-null.bin"));
        cases.push_back({folder.file("link-to-null.bin"), "Is a device, not a regular file"});
    }
    const std::vector<std::string> names = folder.names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const NodeState before = nodeState(c.path);
        // Both ways of writing are tried, through a temporary file and in place, since the first
        // could replace the node and the second could write into it.
        for (const auto fault :
             {FaultyOperations::Fault::None, FaultyOperations::Fault::NoTemporary}) {
            FaultyOperations ops(fault);
            const auto written = writeFileSafely(c.path, pattern(4096, 2), ops);
            EXPECT_FALSE(written.ok());
            EXPECT_EQ(written.error(), c.reason);
            EXPECT_TRUE(nodeState(c.path) == before);
            EXPECT_EQ(folder.names(), names);
        }
    }
    // Skipping comes last, so failures already recorded still fail the test, and the skip tells
    // that the device cases did not run.
    if (device.empty()) {
        GTEST_SKIP() << "this process may not make device nodes; the other kinds were checked";
    }
}

// A file on one of the kernel's own file systems, or a new file in such a folder, is refused
// before the first write, also where the folder takes no temporary file.
TEST(WriteFileSafely, RefusesFilesOfTheKernelsFileSystems) {
    using Fault = FaultyOperations::Fault;
    struct Case {
        const char* name;
        bool existing;
        bool folderIsKernel; // otherwise the file itself
        Fault fault;
        decltype(statfs::f_type) magic;
        std::string reason;
    };
    // A new file has no file system of its own to ask, so the third case makes the folder the
    // kernel's. The last case has an ordinary existing file in such a folder, to show that the
    // folder alone is enough for a refusal.
    const std::vector<Case> cases = {
        {"existing file in /proc", true, false, Fault::NoTemporary, PROC_SUPER_MAGIC,
         "Is on the kernel's proc file system, not a regular file"},
        {"existing file in /sys", true, false, Fault::None, SYSFS_MAGIC,
         "Is on the kernel's sysfs file system, not a regular file"},
        {"new file in a /proc folder", false, true, Fault::None, PROC_SUPER_MAGIC,
         "Is on the kernel's proc file system, not a regular file"},
        {"existing file in a /sys folder", true, true, Fault::NoTemporary, SYSFS_MAGIC,
         "Is on the kernel's sysfs file system, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("setting");
        if (c.existing) {
            writeBytes(path, pattern(10, 1));
        }
        KernelFileSystemOperations ops(c.fault, c.folderIsKernel ? folder.path().string() : path,
                                       false, c.magic);
        const auto written = writeFileSafely(path, pattern(4096, 2), ops);
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.error(), c.reason);
        EXPECT_EQ(ops.writes, 0);
        EXPECT_EQ(folder.names(),
                  c.existing ? std::vector<std::string>{"setting"} : std::vector<std::string>{});
        if (c.existing) {
            EXPECT_EQ(readBytes(path), pattern(10, 1));
        }
    }
}

// The file that is opened for writing in place is checked again, so a kernel file put in the
// place of the one checked by name is not written either.
TEST(WriteFileSafely, WriteInPlaceChecksTheFileItOpened) {
    TempFolder folder;
    const std::string path = folder.file("m.bin");
    writeBytes(path, pattern(100, 1));
    // NoTemporary forces the way in place, and the descriptor then reports proc. The 100 old bytes
    // must survive, so the check has to come before the opened file is cut or written.
    KernelFileSystemOperations ops(FaultyOperations::Fault::NoTemporary, "", true,
                                   PROC_SUPER_MAGIC);
    const auto written = writeFileSafely(path, pattern(4096, 2), ops);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Is on the kernel's proc file system, not a regular file");
    EXPECT_EQ(ops.writes, 0);
    EXPECT_EQ(readBytes(path), pattern(100, 1));
}

// Through a symbolic link the file it points to gets the new bytes, by either way of writing,
// and the link stays a link.
TEST(WriteFileSafely, ThroughALinkReplacesTheFileItPointsTo) {
    // Renaming a temporary file over the link would replace the link, while writing in place would
    // follow it, so both ways have to be run to show the same outcome.
    for (const auto fault : {FaultyOperations::Fault::None, FaultyOperations::Fault::NoTemporary}) {
        SCOPED_TRACE(static_cast<int>(fault));
        TempFolder folder;
        std::filesystem::create_directory(folder.path() / "store");
        const std::string stored = folder.file("store/m.bin");
        writeBytes(stored, pattern(3000, 1));
        ASSERT_EQ(::chmod(stored.c_str(), 0640), 0);
        const std::string link = folder.file("m.bin");
        std::filesystem::create_symlink("store/m.bin", link);
        FaultyOperations ops(fault);
        const auto written = writeFileSafely(link, pattern(4096, 2), ops);
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(readBytes(stored), pattern(4096, 2));
        EXPECT_EQ(modeOf(stored), 0640u);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"m.bin", "store"}));
        EXPECT_EQ(std::filesystem::directory_iterator(folder.path() / "store")->path(), stored);
    }
}

namespace {

// The real calls, with the owners of some entries and the saving user played: the user is 1000,
// the folders and links belong to whoever runs the test unless `owners` says otherwise.
class PlayedOwners : public FileOperations {
public:
    static constexpr uid_t kUser = 1000;
    // Keys are full paths, spelled as they reach statLink and statPath. Giving a file to another
    // user for real needs privileges, so just the reported owner changes and the entry on disk
    // does not.
    std::map<std::string, uid_t> owners;

    int statLink(const std::string& path, struct stat& info) override {
        return owned(path, info, FileOperations::statLink(path, info));
    }
    int statPath(const std::string& path, struct stat& info) override {
        return owned(path, info, FileOperations::statPath(path, info));
    }
    uid_t userId() override { return kUser; }

private:
    int owned(const std::string& path, struct stat& info, int result) const {
        if (const auto owner = owners.find(path); result == 0 && owner != owners.end()) {
            info.st_uid = owner->second;
        }
        return result;
    }
};

} // namespace

// The kernel's rule for links in shared folders, applied by the save itself: in a sticky folder
// that everyone may write, only the user's own links and the folder owner's are followed.
TEST(WriteFileSafely, FollowsALinkInASharedFolderOnlyWhenItsOwnerMayBeTrusted) {
    constexpr uid_t kOther = 2000;
    constexpr uid_t kFolderOwner = 3000;
    struct Case {
        const char* name;
        mode_t sharedMode;                   // of the folder that holds the links
        const char* save;                    // relative to the test's folder
        std::map<std::string, uid_t> owners; // relative to the test's folder
        bool followed;
    };
    // In the first case 01777 has the sticky bit 01000 and the write bit for everyone 0002, and
    // the link's owner 2000 is neither the user 1000 nor the folder's owner, so it is refused. The
    // next four each lift one of these conditions: the link is the user's, it is the folder
    // owner's, the sticky bit is gone, the write bit for everyone is gone. The last two put the
    // refused link in the middle of the path and behind another link.
    const std::vector<Case> cases = {
        {"another user's link in a sticky world-writable folder",
         01777,
         "shared/m.bin",
         {{"shared/m.bin", kOther}},
         false},
        {"the user's own link there",
         01777,
         "shared/m.bin",
         {{"shared/m.bin", PlayedOwners::kUser}},
         true},
        {"the folder owner's link there",
         01777,
         "shared/m.bin",
         {{"shared", kFolderOwner}, {"shared/m.bin", kFolderOwner}},
         true},
        {"another user's link in a folder that is not sticky",
         0777,
         "shared/m.bin",
         {{"shared/m.bin", kOther}},
         true},
        {"another user's link in a sticky folder that not everyone may write",
         01775,
         "shared/m.bin",
         {{"shared/m.bin", kOther}},
         true},
        {"another user's link to a folder, on the way to the file",
         01777,
         "shared/in/m.bin",
         {{"shared/in", kOther}},
         false},
        {"a trusted link that leads to another user's link",
         01777,
         "mine.bin",
         {{"shared/m.bin", kOther}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // All ways lead to the same victim file: shared/m.bin directly, shared/in/m.bin through a
        // linked folder, and mine.bin by way of shared/m.bin. Its bytes therefore tell for each
        // case whether the links were followed.
        std::filesystem::create_directories(folder.path() / "home/in");
        std::filesystem::create_directory(folder.path() / "shared");
        const std::string victim = folder.file("home/in/m.bin");
        writeBytes(victim, pattern(100, 1));
        std::filesystem::create_symlink("../home/in/m.bin", folder.path() / "shared/m.bin");
        std::filesystem::create_directory_symlink("../home/in", folder.path() / "shared/in");
        std::filesystem::create_symlink("shared/m.bin", folder.path() / "mine.bin");
        // chmod sets the mode exactly, where creating the folder leaves out the bits in the
        // process's mask.
        ASSERT_EQ(::chmod(folder.file("shared").c_str(), c.sharedMode), 0);
        PlayedOwners ops;
        for (const auto& [name, owner] : c.owners) {
            ops.owners[folder.file(name)] = owner;
        }
        const std::string save = folder.file(c.save);
        const auto written = writeFileSafely(save, pattern(4096, 2), ops);
        if (c.followed) {
            ASSERT_TRUE(written.ok()) << written.error();
            EXPECT_EQ(readBytes(victim), pattern(4096, 2));
        } else {
            ASSERT_FALSE(written.ok());
            // The message names the link that was refused, not the path that was saved to: saving
            // to mine.bin names shared/m.bin. A refused case must therefore have that link as the
            // first key of its owners, which holds here because each has a single entry.
            EXPECT_EQ(written.error(), std::string(std::strerror(EACCES)) + ": " +
                                           ops.owners.begin()->first +
                                           " is a link that another user put in a shared folder");
            EXPECT_EQ(readBytes(victim), pattern(100, 1));
        }
        EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "shared/m.bin"));
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"home", "mine.bin", "shared"}));
    }
}

// The rest of the way is the kernel's: a relative path, "." and "..", and a loop of links on the
// way to the file.
TEST(WriteFileSafely, ResolvesRelativePathsDotsAndLoopsAsTheKernelDoes) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "a/b");
    writeBytes(folder.file("a/m.bin"), pattern(100, 1));
    std::filesystem::create_symlink("../m.bin", folder.path() / "a/b/up.bin");
    std::filesystem::create_symlink("loop2", folder.path() / "loop1");
    std::filesystem::create_symlink("loop1", folder.path() / "loop2");
    // The working directory belongs to the process, so it is put back before the first ASSERT;
    // otherwise a failure would leave later tests in this test's folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path() / "a");
    FileOperations ops;
    // From folder a, ./b/../b/up.bin is a/b/up.bin, and its link ../m.bin counts from a/b, so the
    // bytes must end up in a/m.bin.
    const auto relative = writeFileSafely("./b/../b/up.bin", pattern(4096, 2), ops);
    std::filesystem::current_path(before);
    ASSERT_TRUE(relative.ok()) << relative.error();
    EXPECT_EQ(readBytes(folder.file("a/m.bin")), pattern(4096, 2));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "a/b/up.bin"));

    // loop1 and loop2 point at each other and stand here for a folder on the way. Following them
    // has to stop with ELOOP instead of going on for ever.
    const auto looped = writeFileSafely(folder.file("loop1/m.bin"), pattern(4096, 2), ops);
    ASSERT_FALSE(looped.ok());
    EXPECT_EQ(looped.error(), std::strerror(ELOOP));
}
