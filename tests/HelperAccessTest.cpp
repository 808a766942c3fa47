// The helper's start-up order on a system that records its calls: which right is raised for
// which step, that nothing decides with a right held, and that a refusal never reaches a port.

#include "ChannelAccess.h"
#include "TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using scandeck::AtaChannel;
using scandeck::ChannelState;
using scandeck::FileDescriptor;
using scandeck::PortRoute;
using scandeck::Result;
using scandeck::Right;
using scandeck::Status;

// A free channel on which both checks agree. The cases copy it and change one field, so a refusal
// can be traced to that field. Its command block is the eight ports 0x170-0x177, which is why the
// expected calls say "ioperm 0x170" and the expected reasons name that range.
AtaChannel secondaryChannel() {
    AtaChannel channel;
    channel.id = "0000:00:01.1/1";
    channel.pciAddress = "0000:00:01.1";
    channel.number = 1;
    channel.command = 0x170;
    channel.control = 0x376;
    channel.commandBar = 2;
    channel.commandOffset = 0;
    channel.controlBar = 3;
    channel.controlOffset = 2;
    channel.state = ChannelState::Free;
    return channel;
}

// The outcome of each call, as the case sets it up; every call is recorded in order.
struct Scenario {
    // One result for each call of checkChannel, used in order. A case that must stop at its first
    // check supplies a single entry, so a second check would fail the test instead of passing
    // unnoticed.
    std::vector<Result<AtaChannel>> checks{secondaryChannel(), secondaryChannel()};
    bool rawIoPermitted = true;
    bool readAnyFilePermitted = true;
    // An errno value for takePorts to fail with; 0 lets it succeed.
    int portError = 0;
    // When set, openSysfsReadOnly fails with this text; otherwise it opens a file of resourceSize
    // bytes.
    std::optional<std::string> openFailure;
    // Exactly the length of the command block at offset 0, so 8 is the smallest size that passes
    // and 7 is already too short.
    std::size_t resourceSize = 8;
    bool dropFails = false;
};

// Plays one Scenario to openChannelAccess without touching real ports or capabilities. Each
// override records its call before it looks at the outcome, so a refused step still appears in
// calls() and the tests can tell "tried and refused" from "never tried".
class RecordingSystem : public scandeck::HelperSystem {
public:
    // The folder is kept by reference and must outlive this object, so the tests declare it first.
    RecordingSystem(Scenario scenario, const testing_files::TempFolder& folder)
        : m_scenario(std::move(scenario)), m_folder(folder) {}

    Status lowerRights() override {
        m_calls.push_back("lower");
        return {};
    }
    Status raiseOnly(Right right) override {
        m_calls.push_back("raise " + scandeck::rightName(right));
        const bool permitted =
            right == Right::RawIo ? m_scenario.rawIoPermitted : m_scenario.readAnyFilePermitted;
        if (!permitted) {
            return scandeck::failure("the helper cannot use " + scandeck::rightName(right));
        }
        return {};
    }
    Status takePorts(std::uint16_t first) override {
        char text[16];
        // The longest text is "ioperm 0xffff", 13 characters and the terminator, which fits the 16
        // bytes.
        std::snprintf(text, sizeof text, "ioperm 0x%x", first);
        m_calls.push_back(text);
        // The errno travels beside the message because the caller's next step depends on it: EPERM
        // leads on to the resource file, while ENOMEM ends the attempt.
        if (m_scenario.portError != 0) {
            return scandeck::failure(std::string("ioperm: ") + std::strerror(m_scenario.portError),
                                     m_scenario.portError);
        }
        return {};
    }
    Result<FileDescriptor> openSysfsReadOnly(const std::string& path) override {
        m_calls.push_back("open " + path);
        if (m_scenario.openFailure) {
            return scandeck::failure(*m_scenario.openFailure);
        }
        // Only the recorded path is the sysfs one. What gets opened is a real file in the
        // temporary folder, so the code under test receives a working descriptor whose size it can
        // examine.
        const std::string file =
            m_folder.write("resource", std::string(m_scenario.resourceSize, '\x50'));
        return FileDescriptor(::open(file.c_str(), O_RDONLY));
    }
    Status dropAllRights() override {
        m_calls.push_back("drop");
        if (m_scenario.dropFails) {
            return scandeck::failure("cannot drop the capabilities: Operation not permitted");
        }
        return {};
    }
    Result<AtaChannel> checkChannel(const std::string& id) override {
        m_calls.push_back("check " + id);
        // at() throws once the prepared results are used up, so a check too many cannot read past
        // the vector.
        Result<AtaChannel> next = m_scenario.checks.at(m_checks++);
        return next;
    }
    const std::vector<std::string>& calls() const { return m_calls; }

private:
    Scenario m_scenario;
    const testing_files::TempFolder& m_folder;
    std::vector<std::string> m_calls;
    std::size_t m_checks = 0;
};

// "check " ends in a space because these cases ask for no particular channel and the id is empty.
// The last check comes after "drop", so the final decision is made when no right can be raised any
// more.
const std::vector<std::string> kPortsTaken = {
    "lower", "check ", "raise cap_sys_rawio", "ioperm 0x170", "lower", "drop", "check "};

// The route when ioperm gives no access: the first right is lowered before the second is raised,
// and the file is closed in by "lower" before "drop". The name resource2 follows from commandBar
// being 2.
const std::vector<std::string> kResourceOpened = {"lower",
                                                  "check ",
                                                  "raise cap_sys_rawio",
                                                  "ioperm 0x170",
                                                  "lower",
                                                  "raise cap_dac_read_search",
                                                  "open bus/pci/devices/0000:00:01.1/resource2",
                                                  "lower",
                                                  "drop",
                                                  "check "};

// Whole call lists are compared, so an extra, missing or swapped call fails the case even when the
// route is right.
TEST(HelperAccess, TakesOneRightAtATimeAndDecidesWithNoneHeld) {
    struct Case {
        const char* name;
        Scenario scenario;
        std::vector<std::string> calls;
        PortRoute route;
    };
    Scenario lockedDown;
    lockedDown.portError = EPERM;
    Scenario noRawIo;
    noRawIo.rawIoPermitted = false;
    // Raising the second right fails here but the open succeeds, so the calls equal those of the
    // locked-down case: a refused raise does not stop the attempt to open the file.
    Scenario rootWithoutReadAnyFile = lockedDown;
    rootWithoutReadAnyFile.readAnyFilePermitted = false;
    std::vector<std::string> noRawIoCalls = kResourceOpened;
    // Index 3 is "ioperm 0x170", after "lower", "check " and the raise. The "lower" that follows
    // stays, as rights are lowered after a failed raise too.
    noRawIoCalls.erase(noRawIoCalls.begin() + 3); // raising failed, so no ioperm
    const std::vector<Case> cases = {
        {"ports free for ioperm", Scenario{}, kPortsTaken, PortRoute::Ports},
        {"a locked-down kernel refuses ioperm", lockedDown, kResourceOpened,
         PortRoute::ResourceFile},
        {"no cap_sys_rawio", noRawIo, noRawIoCalls, PortRoute::ResourceFile},
        {"run by root, who owns the resource file", rootWithoutReadAnyFile, kResourceOpened,
         PortRoute::ResourceFile},
    };
    for (const auto& c : cases) {
        testing_files::TempFolder folder;
        RecordingSystem system(c.scenario, folder);
        auto access = scandeck::openChannelAccess(system, "");
        // Must be an ASSERT, since the lines below read the value that a failed result does not
        // hold.
        ASSERT_TRUE(access.ok()) << c.name << ": " << access.error();
        EXPECT_EQ(system.calls(), c.calls) << c.name;
        EXPECT_EQ(access->route, c.route) << c.name;
        EXPECT_EQ(access->channel.id, "0000:00:01.1/1") << c.name;
        // A descriptor is held exactly when the route is the resource file.
        EXPECT_EQ(access->resource.get() >= 0, c.route == PortRoute::ResourceFile) << c.name;
    }
}

// Each case breaks one thing and expects both the full reason and the calls made up to that point,
// which shows how far the start-up got before it gave up.
TEST(HelperAccess, ARefusalNamesItsReasonAndStopsBeforeTheNextRight) {
    struct Case {
        const char* name;
        Scenario scenario;
        std::vector<std::string> calls;
        std::string reason;
    };
    const std::string driven = "channel 0000:00:01.1/1 is driven by kernel driver ata_piix";
    // Applies one change to a default Scenario, so a case states only what differs from success.
    const auto with = [](auto change) {
        Scenario scenario;
        change(scenario);
        return scenario;
    };
    AtaChannel moved = secondaryChannel();
    // A usable block in itself; it is refused only because it differs from the 0x170 found by the
    // first check.
    moved.command = 0x1f0;
    AtaChannel keyboard = secondaryChannel();
    keyboard.command = 0x60;
    AtaChannel unaligned = secondaryChannel();
    // 0x174 is not a multiple of 8, the size of the block.
    unaligned.command = 0x174;
    AtaChannel pastTheEnd = secondaryChannel();
    // Eight ports from 0xfffc would end at 0x10003, beyond the last port 0xffff.
    pastTheEnd.command = 0xfffc;
    AtaChannel noBar = secondaryChannel();
    // The command address stays valid, so this channel passes the first check and reaches ioperm;
    // the absent BAR matters only once the resource file is needed.
    noBar.commandBar = -1;
    // A refusal by the second check leaves the same calls as a success, because that check is the
    // last step. Only the result differs.
    std::vector<std::string> droppedThenChecked = kPortsTaken;
    const std::vector<std::string> firstCheckOnly = {"lower", "check "};
    // The first `calls` entries of the locked-down route: 5 ends with the "lower" after ioperm,
    // before the second right is raised, and 8 ends with the "lower" after the open.
    const auto lockedDownUntil = [](std::size_t calls) {
        return std::vector<std::string>(kResourceOpened.begin(),
                                        kResourceOpened.begin() + static_cast<long>(calls));
    };
    const std::vector<Case> cases = {
        {"driven at the first check",
         with([&](Scenario& s) { s.checks = {scandeck::failure(driven)}; }), firstCheckOnly,
         driven},
        {"driven by the authoritative check", with([&](Scenario& s) {
             // The first check passes, so the ports are already taken and the rights dropped when
             // the refusal comes.
             s.checks = {secondaryChannel(), scandeck::failure(driven)};
         }),
         droppedThenChecked, driven},
        {"the channel moved between the checks", with([&](Scenario& s) {
             s.checks = {secondaryChannel(), moved};
         }),
         droppedThenChecked, "channel 0000:00:01.1/1 is no longer where the helper took it"},
        {"a command block among the machine's own devices",
         with([&](Scenario& s) { s.checks = {keyboard}; }), firstCheckOnly,
         "channel 0000:00:01.1/1 has no usable command block (0x60)"},
        {"a command block off its boundary", with([&](Scenario& s) { s.checks = {unaligned}; }),
         firstCheckOnly, "channel 0000:00:01.1/1 has no usable command block (0x174)"},
        {"a command block past the last port", with([&](Scenario& s) { s.checks = {pastTheEnd}; }),
         firstCheckOnly, "channel 0000:00:01.1/1 has no usable command block (0xfffc)"},
        {"ioperm refused otherwise",
         with([](Scenario& s) { s.portError = ENOMEM; }),
         {"lower", "check ", "raise cap_sys_rawio", "ioperm 0x170", "lower"},
         "no access to ports 0x170-0x177 of channel 0000:00:01.1/1: ioperm: Cannot allocate "
         "memory"},
        {"locked down and the resource file cannot be opened", with([](Scenario& s) {
             // All three failures must show in the reason: the ioperm error, the open error and,
             // in brackets, the right that could not be raised.
             s.portError = EPERM;
             s.readAnyFilePermitted = false;
             s.openFailure = "/sys/bus/pci/devices/0000:00:01.1/resource2: Permission denied";
         }),
         lockedDownUntil(8),
         "no access to ports 0x170-0x177 of channel 0000:00:01.1/1: ioperm: Operation not "
         "permitted; /sys/bus/pci/devices/0000:00:01.1/resource2: Permission denied (the helper "
         "cannot use cap_dac_read_search)"},
        {"locked down and the resource file is too short", with([](Scenario& s) {
             s.portError = EPERM;
             s.resourceSize = 7;
         }),
         lockedDownUntil(8),
         "no access to ports 0x170-0x177 of channel 0000:00:01.1/1: ioperm: Operation not "
         "permitted; the resource file of channel 0000:00:01.1/1 does not hold its command "
         "block"},
        {"locked down and the channel names no BAR", with([&](Scenario& s) {
             s.portError = EPERM;
             // One result is enough, as the refusal comes before the second check.
             s.checks = {noBar};
         }),
         lockedDownUntil(5),
         "no access to ports 0x170-0x177 of channel 0000:00:01.1/1: ioperm: Operation not "
         "permitted; channel 0000:00:01.1/1 names no BAR for its command block"},
        {"the rights cannot be dropped", with([](Scenario& s) { s.dropFails = true; }),
         std::vector<std::string>(kPortsTaken.begin(), kPortsTaken.end() - 1),
         "cannot drop the capabilities: Operation not permitted"},
    };
    for (const auto& c : cases) {
        testing_files::TempFolder folder;
        RecordingSystem system(c.scenario, folder);
        const auto access = scandeck::openChannelAccess(system, "");
        ASSERT_FALSE(access.ok()) << c.name;
        EXPECT_EQ(access.error(), c.reason) << c.name;
        EXPECT_EQ(system.calls(), c.calls) << c.name;
    }
}

// The other cases pass an empty id; this one shows that a given id reaches both checks unchanged.
TEST(HelperAccess, AskedForAChannelByIdChecksThatOneTwice) {
    testing_files::TempFolder folder;
    RecordingSystem system(Scenario{}, folder);
    ASSERT_TRUE(scandeck::openChannelAccess(system, "0000:00:01.1/1").ok());
    const auto& calls = system.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "check 0000:00:01.1/1"), 2);
}

// A changed detail text is accepted, while a different BAR or PCI address is refused even though
// the id is the same.
TEST(HelperAccess, ALaterCheckMustFindTheSameFreeChannel) {
    const AtaChannel served = secondaryChannel();
    AtaChannel otherBar = served;
    otherBar.commandBar = 0;
    AtaChannel otherAddress = served;
    otherAddress.pciAddress = "0000:00:1f.1";
    AtaChannel newDetail = served;
    newDetail.detail = "seen again";
    EXPECT_TRUE(scandeck::stillServedChannel(served, served).ok());
    EXPECT_TRUE(scandeck::stillServedChannel(newDetail, served).ok());
    EXPECT_FALSE(scandeck::stillServedChannel(otherBar, served).ok());
    EXPECT_FALSE(scandeck::stillServedChannel(otherAddress, served).ok());
    // A failed check is passed on with its own reason, not replaced by the one for a moved
    // channel.
    const Status taken = scandeck::stillServedChannel(scandeck::failure("taken"), served);
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "taken");
}

} // namespace
