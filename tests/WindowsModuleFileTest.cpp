// readFileHead and writeFileSafely on Windows: wide names, binary bytes, the atomic replace and
// the refusals of what is no regular file.
#include "ModuleFile.h"
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testing_files::TempFolder;

// "Модули" (modules) and "образ" (image), in UTF-8 as the editor hands names on.
const std::string kCyrillicFolder = "\xD0\x9C\xD0\xBE\xD0\xB4\xD1\x83\xD0\xBB\xD0\xB8";
// The full stop ends the last escape; a hex digit right after \xB7 would be read as part of it.
const std::string kCyrillicFile = "\xD0\xBE\xD0\xB1\xD1\x80\xD0\xB0\xD0\xB7.bin";

// Bytes that a text-mode stream would change: line ends, a lone CR and Ctrl-Z.
const std::vector<std::uint8_t> kBinaryBytes = {0x0D, 0x0A, 0x0A, 0x1A, 0x00, 0x0D, 0xFF, 0x55};

// A path built straight from the narrow string would be decoded in the system's code page on
// Windows and name another file.
std::filesystem::path widePath(const std::string& utf8) {
    return std::filesystem::u8path(utf8);
}

// The file's bytes, opened by its wide name.
std::vector<std::uint8_t> bytesOf(const std::string& utf8) {
    std::ifstream in(widePath(utf8), std::ios::binary);
    // Stream buffer iterators skip no white space, so line ends and blanks arrive too. A file that
    // cannot be opened gives an empty vector, which then fails the comparison in the test.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The members are initialised in the order they are declared, and each path builds on the member
// before it, so temp has to stay first. The folder exists on disk only after SetUp.
struct CyrillicFolder : ::testing::Test {
    TempFolder temp;
    std::string folder = temp.path().u8string() + "\\" + kCyrillicFolder;
    std::string file = folder + "\\" + kCyrillicFile;

    void SetUp() override { std::filesystem::create_directory(widePath(folder)); }

    // Lists everything in the folder, so a leftover temporary file shows up beside the saved one.
    // The order of a directory listing is unspecified, which does not matter while a single name
    // is expected.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(widePath(folder))) {
            found.push_back(entry.path().filename().u8string());
        }
        return found;
    }
};

TEST_F(CyrillicFolder, SavesAndReadsBackEveryByteUnderAWideName) {
    ASSERT_TRUE(scandeck::writeFileSafely(file, kBinaryBytes)) << file;
    // The limit is far above the eight bytes written, so the head is the whole file.
    const auto head = scandeck::readFileHead(file, 4096);
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head->bytes, kBinaryBytes);
    EXPECT_EQ(head->fileSize, kBinaryBytes.size());
    EXPECT_EQ(names(), std::vector<std::string>{kCyrillicFile});
}

TEST_F(CyrillicFolder, ASaveReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    // Longer than the second content, 5000 bytes against 8, so a tail left over from the old file
    // would show.
    ASSERT_TRUE(scandeck::writeFileSafely(file, std::vector<std::uint8_t>(5000, 0xAA)));
    ASSERT_TRUE(scandeck::writeFileSafely(file, kBinaryBytes));
    EXPECT_EQ(bytesOf(file), kBinaryBytes);
    EXPECT_EQ(names(), std::vector<std::string>{kCyrillicFile});
}

TEST_F(CyrillicFolder, AFailedReplaceLeavesTheFileAsItWas) {
    const std::vector<std::uint8_t> before(100, 0x11);
    ASSERT_TRUE(scandeck::writeFileSafely(file, before));
    // Without write permission the file gets the read-only attribute on Windows, which makes the
    // replace fail.
    std::filesystem::permissions(widePath(file), std::filesystem::perms::owner_read);
    const scandeck::Status saved = scandeck::writeFileSafely(file, kBinaryBytes);
    // Given back before the first ASSERT that could end the test, as a read-only file can stand in
    // the way of clearing the folder.
    std::filesystem::permissions(widePath(file), std::filesystem::perms::owner_all);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Permission denied");
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(names(), std::vector<std::string>{kCyrillicFile});
}

TEST_F(CyrillicFolder, ReadsOnlyTheHeadOfALargeFileAndGivesItsSize) {
    ASSERT_TRUE(scandeck::writeFileSafely(file, std::vector<std::uint8_t>(20000, 0x42)));
    // The limit lies below the file's size: the bytes stop at 8192 while fileSize still tells all
    // 20000.
    const auto head = scandeck::readFileHead(file, 8192);
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head->bytes.size(), 8192u);
    EXPECT_EQ(head->fileSize, 20000u);
}

// A path to be refused with the exact error text expected; `what` names the case when a check
// fails.
struct Refusal {
    const char* what;
    std::string path;
    std::string reason;
};

// A trailing separator makes the name a folder even though nothing called "new" exists. The
// reasons are compared word for word, because a bare failure could also come from missing rights
// or an absent port.
TEST(WindowsModuleFile, RefusesWhatIsNoRegularFileBeforeWritingAnything) {
    const TempFolder temp;
    const std::string folder = temp.path().u8string();
    const std::vector<Refusal> cases = {
        {"a folder", folder, "Is a directory"},
        {"a name ending in a separator", folder + "\\new\\", "Is a directory"},
        {"the null device", "NUL", "Is a device, not a regular file"},
        {"the device namespace", "\\\\.\\COM1", "Is a device, not a regular file"},
        {"a disk in the device namespace", "\\\\.\\PhysicalDrive0",
         "Is a device, not a regular file"},
        {"a missing folder", folder + "\\missing\\out.bin", "No such file or directory"},
    };
    for (const Refusal& c : cases) {
        const scandeck::Status saved = scandeck::writeFileSafely(c.path, kBinaryBytes);
        ASSERT_FALSE(saved) << c.what;
        EXPECT_EQ(saved.error(), c.reason) << c.what;
    }
    // Shows that neither "new" nor "missing" was created on the way to a refusal.
    EXPECT_TRUE(temp.names().empty());
}

// Unlike a save, which creates an absent file in an existing folder, a read needs the file itself,
// so "absent.bin" is an error here.
TEST(WindowsModuleFile, RefusesToReadWhatIsNoRegularFile) {
    const TempFolder temp;
    const std::vector<Refusal> cases = {
        {"a folder", temp.path().u8string(), "Is a directory"},
        {"the null device", "NUL", "Is a device, not a regular file"},
        {"a disk in the device namespace", "\\\\.\\PhysicalDrive0",
         "Is a device, not a regular file"},
        {"a missing file", temp.file("absent.bin"), "No such file or directory"},
    };
    for (const Refusal& c : cases) {
        const auto head = scandeck::readFileHead(c.path, 4096);
        ASSERT_FALSE(head) << c.what;
        EXPECT_EQ(head.error(), c.reason) << c.what;
    }
}

} // namespace
