// The catalogue's reader and a FIFO, which only POSIX systems have.
#include "IniFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

TEST(IniFile, GivesTheDefaultForAFifoWithoutBlocking) {
    const testing_files::TempFolder folder;
    // A FIFO with no writer would block an ordinary open for good.
    const std::string fifo = folder.file("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(scandeck::IniFile(fifo).ReadString("S", "k", "<default>"), "<default>");
}

} // namespace
