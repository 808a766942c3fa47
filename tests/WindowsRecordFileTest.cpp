// The record of every poll on Windows: a wide file name, lines that end in "\n" as on Linux (so
// a record replays on either system), and the refusals of what is no regular file.
#include "PollLines.h"
#include "PollRecordWriter.h"
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using scandeck::RegisterRow;

// "Запись" (record), in UTF-8 as the editor hands names on.
const std::string kCyrillicName = "\xD0\x97\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C.txt";

std::string textOf(const std::string& utf8) {
    std::ifstream in(std::filesystem::u8path(utf8), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsRecordFile, AppendsLinesEndingInANewLineUnderAWideName) {
    const testing_files::TempFolder folder;
    const std::string path = folder.path().u8string() + "\\" + kCyrillicName;
    for (int run = 0; run < 2; ++run) {
        scandeck::PollRecordWriter writer(path);
        RegisterRow registers{};
        registers[7] = 0x50;
        ASSERT_TRUE(writer.append(registers, {"channel 0x170", 1000}).ok());
    }
    const std::string text = textOf(path);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const auto lines = scandeck::parsePollLines(text);
    ASSERT_TRUE(lines.ok()) << lines.error();
    EXPECT_EQ(lines->size(), 2u);
}

TEST(WindowsRecordFile, AFileThatCannotBeWrittenFailsOnceThenTheWriterStops) {
    const testing_files::TempFolder folder;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {folder.file("gone\\run.txt"), "No such file or directory"},
        {folder.path().u8string(), "Is a directory"},
        {"NUL", "Not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        scandeck::PollRecordWriter writer(path);
        const scandeck::Status first = writer.append(RegisterRow{}, {"channel 0x170", 1000});
        ASSERT_FALSE(first.ok());
        EXPECT_EQ(first.error(), reason);
        EXPECT_TRUE(writer.stopped());
        EXPECT_TRUE(writer.append(RegisterRow{}, {"channel 0x170", 1000}).ok()) << "said only once";
    }
}

} // namespace
