// One contract for every port reader: the in-process fake, the in-process simulated drive, and
// the helper client over a real socket pair to a stand-in helper that serves a register file
// (never real ports).

#include "FakePortReader.h"
#include "SimulatedPortReader.h"
#include "SmallPort.h"
#include "TaskFile.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using scandeck::PortReader;
namespace taskfile = scandeck::taskfile;

// Register values by offset; every byte register differs, and Data differs from its low byte
// in both halves.
constexpr std::array<std::uint16_t, 8> kRegisters = {0xBEEF, 0x04, 0x80, 0x13,
                                                     0x9A,   0xFF, 0xE0, 0x50};

// The byte registers in the order of a poll, Status first.
constexpr std::uint16_t kPollOrder[] = {7, 6, 5, 4, 3, 2, 1};

std::uint16_t port(std::uint16_t offset) {
    return taskfile::portOf(taskfile::kSecondaryBase, offset);
}

struct FakeBackend {
    static std::unique_ptr<PortReader> make(bool accessAvailable) {
        auto fake = std::make_unique<scandeck::FakePortReader>();
        for (std::uint16_t offset = 0; offset < 8; ++offset) {
            fake->setRegister(offset, kRegisters[offset]);
        }
        fake->setAccessAvailable(accessAvailable);
        return fake;
    }
};

struct HelperBackend {
    static std::unique_ptr<PortReader> make(bool accessAvailable) {
        std::vector<std::string> command = {PORT_HELPER_STUB, accessAvailable ? "ok" : "no"};
        for (const auto value : kRegisters) {
            char text[8];
            std::snprintf(text, sizeof text, "%X", value);
            command.emplace_back(text);
        }
        return std::make_unique<scandeck::TSmallPort>(command);
    }
};

// A drive whose one poll shows the register file; nothing can refuse it its access.
struct SimulatedBackend {
    static std::unique_ptr<PortReader> make(bool) {
        return std::make_unique<scandeck::SimulatedPortReader>(
            std::vector<scandeck::RegisterRow>{kRegisters});
    }
};

template <typename Backend> class PortReaderContract : public ::testing::Test {
protected:
    std::unique_ptr<PortReader> m_reader = Backend::make(true);
};

using Backends = ::testing::Types<FakeBackend, HelperBackend, SimulatedBackend>;
TYPED_TEST_SUITE(PortReaderContract, Backends);

// The readers whose access can be refused.
template <typename Backend> class RefusablePortReaderContract : public ::testing::Test {};
using RefusableBackends = ::testing::Types<FakeBackend, HelperBackend>;
TYPED_TEST_SUITE(RefusablePortReaderContract, RefusableBackends);

TYPED_TEST(PortReaderContract, ReadsGiveTheRegistersOfThePoll) {
    auto& reader = *this->m_reader;
    reader.OpenDriver();
    // The order of a poll, twice over, so the values stay put from one poll to the next.
    for (int poll = 0; poll < 2; ++poll) {
        for (const std::uint16_t offset : kPollOrder) {
            EXPECT_EQ(reader.ReadByte(port(offset)), kRegisters[offset]) << "offset " << offset;
        }
        EXPECT_EQ(reader.ReadWord(port(taskfile::kData)), 0xBEEF);
    }
    EXPECT_EQ(reader.ReadByte(port(taskfile::kData)), 0xEF);
}

TYPED_TEST(PortReaderContract, ClosedDriverReadsZero) {
    auto& reader = *this->m_reader;
    EXPECT_EQ(reader.ReadByte(port(taskfile::kStatus)), 0) << "before OpenDriver";
    EXPECT_EQ(reader.ReadWord(port(taskfile::kData)), 0) << "before OpenDriver";
    reader.OpenDriver();
    ASSERT_EQ(reader.ReadByte(port(taskfile::kStatus)), 0x50);
    reader.CloseDriver();
    EXPECT_EQ(reader.ReadByte(port(taskfile::kStatus)), 0) << "after CloseDriver";
    EXPECT_EQ(reader.ReadWord(port(taskfile::kData)), 0) << "after CloseDriver";
}

TYPED_TEST(RefusablePortReaderContract, RefusedAccessReadsZeroAtOnce) {
    auto reader = TypeParam::make(false);
    reader->OpenDriver();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        for (std::uint16_t offset = 1; offset < 8; ++offset) {
            EXPECT_EQ(reader->ReadByte(port(offset)), 0);
        }
        EXPECT_EQ(reader->ReadWord(port(taskfile::kData)), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TYPED_TEST(PortReaderContract, AccessStatusFollowsTheReads) {
    using scandeck::PortAccessState;
    auto& reader = *this->m_reader;
    EXPECT_EQ(reader.accessStatus().state, PortAccessState::Closed);
    reader.OpenDriver();
    reader.ReadByte(port(taskfile::kStatus));
    EXPECT_EQ(reader.accessStatus().state, PortAccessState::On);
    EXPECT_EQ(reader.accessStatus().reason, "");
    reader.CloseDriver();
    EXPECT_EQ(reader.accessStatus().state, PortAccessState::Closed);
}

TYPED_TEST(RefusablePortReaderContract, RefusedAccessSaysWhy) {
    using scandeck::PortAccessState;
    auto refused = TypeParam::make(false);
    refused->OpenDriver();
    refused->ReadByte(port(taskfile::kStatus));
    const scandeck::PortAccessStatus off = refused->accessStatus();
    EXPECT_EQ(off.state, PortAccessState::Off);
    EXPECT_EQ(off.cause, scandeck::AccessOffCause::Refused);
    EXPECT_FALSE(off.reason.empty());
}

TYPED_TEST(PortReaderContract, PortsOutsideTheChannelReadZero) {
    auto& reader = *this->m_reader;
    reader.OpenDriver();
    const std::uint16_t outsidePorts[] = {0x16F, 0x178, 0x1F7, 0x0, 0xFFFF};
    for (const std::uint16_t outside : outsidePorts) {
        EXPECT_EQ(reader.ReadByte(outside), 0) << std::hex << outside;
        EXPECT_EQ(reader.ReadWord(outside), 0) << std::hex << outside;
    }
    EXPECT_EQ(reader.ReadByte(port(taskfile::kStatus)), 0x50) << "the channel still reads";
}

} // namespace
