// The simulated drive: its polls, the scenario text, and the simulate command served through
// the helper client.

#include "SimulatedDrive.h"

#include "SimulatedPortReader.h"
#include "SmallPort.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using scandeck::RegisterRow;
using scandeck::SimulatedDrive;

// The two registers that show a script's progress, taken from one row of the simulated drive.
struct Poll {
    std::uint8_t status;
    std::uint8_t sectorCount;
    bool operator==(const Poll& other) const {
        return status == other.status && sectorCount == other.sectorCount;
    }
};

// Lets a failed comparison print readable polls; without the int casts the bytes would come out as
// characters.
std::ostream& operator<<(std::ostream& out, const Poll& poll) {
    return out << "{" << std::hex << int(poll.status) << ", " << int(poll.sectorCount) << "}";
}

template <typename ReadByte> std::vector<Poll> pollsOf(int count, ReadByte readByte) {
    std::vector<Poll> polls;
    for (int i = 0; i < count; ++i) {
        // Status, at offset 7, has to be read first because that read moves the drive to its next
        // row. Reading the sector count at offset 2 before it would pair the count with the
        // previous row.
        const auto status = readByte(7);
        polls.push_back({status, readByte(2)});
    }
    return polls;
}

TEST(SimulatedDrive, RunsAScriptStepByStepThenStaysReady) {
    auto drive = SimulatedDrive::runningScript(3);
    const auto polls = pollsOf(6, [&](std::uint8_t offset) { return drive.readByte(offset); });
    // Three steps give one ready row, one running row for each step from 0 to 2, and a ready row
    // again. The sixth poll goes past the end and repeats the last row.
    const std::vector<Poll> expected = {{0x50, 0}, {0x10, 0}, {0x10, 1},
                                        {0x10, 2}, {0x50, 0}, {0x50, 0}};
    EXPECT_EQ(polls, expected);
}

TEST(SimulatedDrive, APollBeginsAtTheStatusRead) {
    // A row is indexed by register offset: Status at 7, the sector count at 2 and the 16-bit Data
    // at 0.
    RegisterRow first{};
    first[7] = 0x50;
    first[2] = 0x01;
    first[0] = 0xABCD;
    RegisterRow second{};
    second[7] = 0x10;
    second[2] = 0x02;
    SimulatedDrive drive({first, second});
    EXPECT_EQ(drive.readByte(2), 0x01) << "before any Status read: the first row";
    // The first Status read delivers the first row itself and does not skip to the second.
    EXPECT_EQ(drive.readByte(7), 0x50);
    EXPECT_EQ(drive.readByte(2), 0x01);
    EXPECT_EQ(drive.readWord(0), 0xABCD);
    // A byte read of the Data register yields the low half of 0xABCD.
    EXPECT_EQ(drive.readByte(0), 0xCD);
    EXPECT_EQ(drive.readByte(7), 0x10);
    EXPECT_EQ(drive.readByte(2), 0x02);
    EXPECT_EQ(drive.readWord(0), 0);
}

TEST(SimulatedDrive, ParsesScenarioText) {
    // Covers what the parser must tolerate: comments on their own or after the values, blank
    // lines, leading spaces and digits in either case.
    std::istringstream text("# Status Head CylH CylL SecNum SecCnt Err Data\n"
                            "50 a0 00 00 01 00 00 0000\n"
                            "\n"
                            "  10 A0 12 34 56 7F 04 BEEF   # running step 7F\n");
    const auto polls = scandeck::parseScenario(text);
    ASSERT_TRUE(polls.ok()) << polls.error();
    ASSERT_EQ(polls->size(), 2u);
    // The text lists the registers from Status down to Data, while the row is indexed from Data up
    // to Status, so the values appear here in reverse.
    EXPECT_EQ((*polls)[0], (RegisterRow{0x0000, 0x00, 0x00, 0x01, 0x00, 0x00, 0xA0, 0x50}));
    EXPECT_EQ((*polls)[1], (RegisterRow{0xBEEF, 0x04, 0x7F, 0x56, 0x34, 0x12, 0xA0, 0x10}));
}

TEST(SimulatedDrive, RejectsTextThatIsNoScenario) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"50 00 00 00 00 00 00\n", "line 1: expected 8 values, found 7"},
        {"50 00 00 00 00 00 00 0000 00\n", "line 1: expected 8 values, found 9"},
        {"\n50 00 00 00 00 00 00 0000\n50 00 0G 00 00 00 00 0000\n",
         "line 3: '0G' is not a hexadecimal register value"},
        {"150 00 00 00 00 00 00 0000\n", "line 1: '150' is not a hexadecimal register value"},
        {"50 00 00 00 00 00 00 10000\n", "line 1: '10000' is not a hexadecimal register value"},
        {"50 00 00 00 00 00 00 -1\n", "line 1: '-1' is not a hexadecimal register value"},
        {"# nothing but a comment\n", "the scenario has no polls"},
    };
    for (const auto& [text, message] : cases) {
        std::istringstream in(text);
        const auto polls = scandeck::parseScenario(in);
        ASSERT_FALSE(polls.ok()) << text;
        EXPECT_EQ(polls.error(), message) << text;
    }
}

// In the editor's process: the same drive behind the port reader, started anew by each open.
TEST(SimulatedPortReader, ReplaysFromTheFirstPollAtEveryOpen) {
    scandeck::SimulatedPortReader reader(SimulatedDrive::runningScript(2).polls());
    const auto read = [&](std::uint8_t offset) {
        return reader.ReadByte(static_cast<std::uint16_t>(0x170 + offset));
    };
    reader.OpenDriver();
    // Stops in the middle of the script, so the second open can tell a restart from a
    // continuation: going on would give 0x50 twice, while starting anew gives 0x50 and then 0x10.
    EXPECT_EQ(pollsOf(3, read), (std::vector<Poll>{{0x50, 0}, {0x10, 0}, {0x10, 1}}));
    reader.CloseDriver();
    EXPECT_EQ(pollsOf(1, read), (std::vector<Poll>{{0, 0}})) << "closed";
    reader.OpenDriver();
    EXPECT_EQ(pollsOf(5, read),
              (std::vector<Poll>{{0x50, 0}, {0x10, 0}, {0x10, 1}, {0x50, 0}, {0x50, 0}}));
}

// The simulate command speaks the helper's protocol: the client reads it like a drive.
TEST(SimulateCommand, ServesStepsAndScenariosThroughTheHelperClient) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs running at the same time from sharing the
    // file.
    const fs::path scenario =
        fs::temp_directory_path() / ("scandeck-scenario-" + std::to_string(::getpid()) + ".txt");
    // The temporary stream is destroyed at the end of this statement, so the text is written out
    // and the file closed before a helper opens it.
    std::ofstream(scenario) << "D0 A0 00 00 00 00 00 0000\n10 A0 00 00 00 80 00 1234\n";

    struct Case {
        std::vector<std::string> args;
        std::vector<Poll> polls;
    };
    // Zero steps is valid and gives a drive that is ready throughout, while 257 is refused. When
    // the command rejects its arguments the client has no helper to ask, and the reads give zero.
    // The three-poll scenario case reads once more than the file has rows and gets the last row
    // again.
    const std::vector<Case> cases = {
        {{"--steps", "2"}, {{0x50, 0}, {0x10, 0}, {0x10, 1}, {0x50, 0}, {0x50, 0}}},
        {{"--steps", "0"}, {{0x50, 0}, {0x50, 0}}},
        {{"--scenario", scenario.string()}, {{0xD0, 0}, {0x10, 0x80}, {0x10, 0x80}}},
        {{"--steps", "257"}, {{0, 0}}},
        {{"--steps", "x"}, {{0, 0}}},
        {{"--scenario", "/nonexistent/scenario.txt"}, {{0, 0}}},
        {{"--bogus"}, {{0, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> command = {SCANDECK_TOOL_PATH, "simulate"};
        command.insert(command.end(), c.args.begin(), c.args.end());
        scandeck::TSmallPort reader(command);
        reader.OpenDriver();
        const auto polls = pollsOf(static_cast<int>(c.polls.size()), [&](std::uint8_t offset) {
            return reader.ReadByte(static_cast<std::uint16_t>(0x170 + offset));
        });
        EXPECT_EQ(polls, c.polls) << c.args.front();
    }
    // The checks in the loop are not fatal, so the file is removed even when one of them fails.
    fs::remove(scenario);
}

} // namespace
