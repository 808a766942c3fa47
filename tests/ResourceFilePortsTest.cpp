// The resource-file reader against made-up resource files: a regular file in a temporary folder
// stands in for the kernel's file of a command BAR.

#include "ResourceFilePorts.h"

#include "FileDescriptor.h"
#include "SimulatedDrive.h"
#include "TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using scandeck::AtaChannel;

// Register values by offset. A regular file has one byte at each offset, so Data's high byte
// is the Error byte here; the kernel's file answers a two-byte read at 0 with inw instead.
constexpr std::uint16_t kRegisters[8] = {0x04EF, 0x04, 0x80, 0x13, 0x9A, 0xFF, 0xE0, 0x50};

// A BAR's file with the command block at `offset`, after bytes that no register has. Data's
// low byte comes first: the word goes out in the machine's own order, little-endian on x86.
std::string resourceBytes(std::size_t offset) {
    std::string bytes(offset, '\x11');
    bytes.push_back(static_cast<char>(kRegisters[0] & 0xFF));
    for (int i = 1; i < 8; ++i) {
        bytes.push_back(static_cast<char>(kRegisters[i]));
    }
    return bytes;
}

AtaChannel channelAt(std::uint64_t commandOffset, int bar = 2) {
    AtaChannel channel;
    channel.id = "0000:00:01.1/1";
    channel.pciAddress = "0000:00:01.1";
    channel.command = 0x170;
    channel.commandBar = bar;
    channel.commandOffset = commandOffset;
    return channel;
}

TEST(ResourceFilePorts, ReadsEachByteRegisterAtItsOffsetInsideTheBar) {
    for (const std::size_t offset : {std::size_t{0}, std::size_t{8}}) {
        testing_files::TempFolder folder;
        const std::string path = folder.write("resource2", resourceBytes(offset));
        scandeck::FileDescriptor fd(::open(path.c_str(), O_RDONLY));
        scandeck::ResourceFilePortSource source(fd.get(), offset);
        for (std::uint8_t reg = 2; reg < 8; ++reg) {
            EXPECT_EQ(source.readByte(reg), kRegisters[reg]) << "offset " << int(reg);
        }
        EXPECT_EQ(source.readByte(1), kRegisters[1]);
        EXPECT_TRUE(source.lastRead().ok()) << source.lastRead().error();
        EXPECT_EQ(source.readByte(8), 0) << "no register past Status";
    }
}

TEST(ResourceFilePorts, AFailedOrShortReadIsAFailureNotAValue) {
    testing_files::TempFolder folder;
    // Status, the last register, is the file's last byte: a read of more than one byte there
    // comes back short.
    const std::string path = folder.write("resource0", resourceBytes(0));
    scandeck::FileDescriptor readable(::open(path.c_str(), O_RDONLY));
    scandeck::ResourceFilePortSource atTheEnd(readable.get(), 0);
    EXPECT_EQ(atTheEnd.readByte(7), 0x50);
    EXPECT_TRUE(atTheEnd.lastRead().ok());

    scandeck::ResourceFilePortSource pastTheEnd(readable.get(), 4);
    EXPECT_EQ(pastTheEnd.readByte(7), 0);
    EXPECT_EQ(pastTheEnd.lastRead().error(), "the resource file gave a register short");
    EXPECT_EQ(pastTheEnd.readByte(2), kRegisters[6]) << "a good read after a failed one";
    EXPECT_TRUE(pastTheEnd.lastRead().ok());

    scandeck::FileDescriptor writeOnly(::open(path.c_str(), O_WRONLY));
    scandeck::ResourceFilePortSource unreadable(writeOnly.get(), 0);
    EXPECT_EQ(unreadable.readWord(0), 0);
    EXPECT_EQ(unreadable.lastRead().error(),
              "cannot read a register through the resource file: Bad file descriptor");
}

TEST(ResourceFilePorts, TheCommandBarsFileIsFoundOnlyUnderItsDevice) {
    struct Case {
        const char* name;
        std::string address;
        int bar;
        std::string path; // empty: refused
    };
    const std::vector<Case> cases = {
        {"secondary channel, BAR 2", "0000:00:01.1", 2, "bus/pci/devices/0000:00:01.1/resource2"},
        {"native card, BAR 0", "0000:03:00.0", 0, "bus/pci/devices/0000:03:00.0/resource0"},
        {"last BAR", "0000:00:1f.2", 5, "bus/pci/devices/0000:00:1f.2/resource5"},
        {"a domain of eight digits, as discovery finds on hosts with many segments",
         "10000000:00:01.1", 2, "bus/pci/devices/10000000:00:01.1/resource2"},
        {"a device past 1f", "0000:00:20.1", 2, ""},
        {"a function past 7", "0000:00:01.8", 2, ""},
        {"no BAR", "0000:00:01.1", -1, ""},
        {"BAR past the last", "0000:00:01.1", 6, ""},
        {"a path for an address", "../../../../etc", 0, ""},
        {"an address with a folder", "0000:00:01.1/..", 0, ""},
        {"upper-case digits", "0000:00:1F.1", 0, ""},
        {"empty address", "", 0, ""},
    };
    for (const auto& c : cases) {
        AtaChannel channel = channelAt(0, c.bar);
        channel.pciAddress = c.address;
        const auto path = scandeck::commandResourcePath(channel);
        EXPECT_EQ(path.ok(), !c.path.empty()) << c.name;
        if (path.ok()) {
            EXPECT_EQ(*path, c.path) << c.name;
        }
    }
}

TEST(ResourceFilePorts, TheOpenedFileMustHoldTheWholeCommandBlock) {
    struct Case {
        const char* name;
        std::size_t size;
        std::uint64_t offset;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"eight ports", 8, 0, true},           {"seven ports", 7, 0, false},
        {"second block", 16, 8, true},         {"block past the end", 16, 9, false},
        {"offset past the end", 8, 64, false},
    };
    for (const auto& c : cases) {
        testing_files::TempFolder folder;
        const std::string path = folder.write("resource2", std::string(c.size, '\0'));
        scandeck::FileDescriptor fd(::open(path.c_str(), O_RDONLY));
        EXPECT_EQ(scandeck::checkCommandResource(fd.get(), channelAt(c.offset)).ok(), c.fits)
            << c.name;
    }
    testing_files::TempFolder folder;
    scandeck::FileDescriptor directory(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY));
    EXPECT_FALSE(scandeck::checkCommandResource(directory.get(), channelAt(0)).ok());
}

// One contract for the sources that the helper's loop reads: the resource-file reader and the
// simulated drive give the same registers.
struct ResourceBackend {
    ResourceBackend() {
        const std::string path = m_folder.write("resource2", resourceBytes(8));
        m_fd = scandeck::FileDescriptor(::open(path.c_str(), O_RDONLY));
        m_source = std::make_unique<scandeck::ResourceFilePortSource>(m_fd.get(), 8);
    }
    scandeck::PortSource& source() { return *m_source; }

private:
    testing_files::TempFolder m_folder;
    scandeck::FileDescriptor m_fd;
    std::unique_ptr<scandeck::PortSource> m_source;
};

struct SimulatedBackend {
    scandeck::PortSource& source() { return m_drive; }

private:
    scandeck::SimulatedDrive m_drive{
        {{kRegisters[0], kRegisters[1], kRegisters[2], kRegisters[3], kRegisters[4], kRegisters[5],
          kRegisters[6], kRegisters[7]}}};
};

template <typename Backend> class PortSourceContract : public testing::Test {
protected:
    Backend m_backend;
};
using Backends = testing::Types<ResourceBackend, SimulatedBackend>;
TYPED_TEST_SUITE(PortSourceContract, Backends);

TYPED_TEST(PortSourceContract, AFullPollGivesEveryRegister) {
    scandeck::PortSource& source = this->m_backend.source();
    for (std::uint8_t offset = 7; offset >= 1; --offset) {
        EXPECT_EQ(source.readByte(offset), kRegisters[offset]) << "offset " << int(offset);
    }
    EXPECT_EQ(source.readWord(0), kRegisters[0]);
    EXPECT_TRUE(source.lastRead().ok());
}

} // namespace
