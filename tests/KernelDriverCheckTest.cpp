// The kernel-driver check against made-up sysfs trees in a temporary folder.

#include "KernelDriverCheck.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The class code is the text of the sysfs "class" file: base class, subclass and programming
// interface, one byte each. 0x0101 in front means an IDE controller.
struct PciDevice {
    std::string address;
    std::string classCode;
    std::string driver; // empty: no driver bound
};

// Builds a small sysfs tree on disk and deletes it when the object goes, so the object must live
// as long as its root is read.
class FakeSysfs {
public:
    explicit FakeSysfs(const std::vector<PciDevice>& devices) {
        std::string pattern = (fs::temp_directory_path() / "scandeck-sysfs-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, hence the writable buffer.
        m_root = ::mkdtemp(pattern.data());
        const fs::path drivers = m_root / "bus" / "pci" / "drivers";
        const fs::path deviceDir = m_root / "bus" / "pci" / "devices";
        // Made even for an empty device list, so that a machine without PCI devices differs from
        // an unreadable sysfs.
        fs::create_directories(deviceDir);
        for (const auto& device : devices) {
            const fs::path dir = m_root / "devices" / "pci0000:00" / device.address;
            fs::create_directories(dir);
            std::ofstream(dir / "class") << device.classCode << '\n';
            if (!device.driver.empty()) {
                fs::create_directories(drivers / device.driver);
                // As in the real sysfs, a bound driver is a link, and its name is the last part of
                // the link's target.
                fs::create_directory_symlink(drivers / device.driver, dir / "driver");
            }
            fs::create_directory_symlink(dir, deviceDir / device.address);
        }
    }
    // remove_all deletes links without following them.
    ~FakeSysfs() { fs::remove_all(m_root); }
    std::string root() const { return m_root.string(); }

private:
    fs::path m_root;
};

TEST(KernelDriverCheck, RefusesOnlyAChannelInCompatibilityModeWithABoundDriver) {
    struct Case {
        const char* name;
        std::vector<PciDevice> devices;
        std::optional<std::string> refusal;
    };
    // Has a driver bound but is no IDE controller, so it must not cause a refusal.
    const PciDevice host{"0000:00:00.0", "0x060000", "piix4_smbus"};
    const PciDevice bridge{"0000:00:01.0", "0x060100", ""};
    // Bit 2 of the last class byte puts the secondary channel in native mode, away from ports
    // 0x170-0x177. 0x80, 0x8a (1000 1010) and 0x81 have it clear, so a bound driver is refused;
    // 0x8f and 0x8d (1000 1101) have it set and pass.
    const std::vector<Case> cases = {
        {"PIIX IDE without a driver",
         {host, bridge, {"0000:00:01.1", "0x010180", ""}},
         std::nullopt},
        {"PIIX IDE driven by ata_piix",
         {host, bridge, {"0000:00:01.1", "0x010180", "ata_piix"}},
         "channel 0x170-0x177 is driven by kernel driver ata_piix (0000:00:01.1)"},
        {"only the primary in native mode, driven",
         {{"0000:00:1f.2", "0x01018f", "ata_generic"}},
         std::nullopt},
        {"secondary native, primary compatible, driven",
         {{"0000:00:1f.2", "0x01018d", "pata_via"}},
         std::nullopt},
        {"both channels compatible, programmable, driven",
         {{"0000:00:1f.1", "0x01018a", "pata_amd"}},
         "channel 0x170-0x177 is driven by kernel driver pata_amd (0000:00:1f.1)"},
        {"secondary compatible, primary native, driven",
         {{"0000:00:1f.1", "0x010181", "ata_generic"}},
         "channel 0x170-0x177 is driven by kernel driver ata_generic (0000:00:1f.1)"},
        {"AHCI controller with a driver", {{"0000:00:1f.2", "0x010601", "ahci"}}, std::nullopt},
        {"network card with a driver", {{"0000:02:00.0", "0x020000", "e1000"}}, std::nullopt},
        {"unreadable class", {{"0000:00:01.1", "garbage", "ata_piix"}}, std::nullopt},
        {"no PCI devices", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const FakeSysfs sysfs(c.devices);
        EXPECT_EQ(scandeck::secondaryChannelRefusal(sysfs.root()), c.refusal) << c.name;
    }
}

// In doubt the check refuses: a tree that cannot be read must not count as one without drivers.
TEST(KernelDriverCheck, RefusesWhenSysfsCannotBeRead) {
    const FakeSysfs sysfs({});
    const auto refusal = scandeck::secondaryChannelRefusal(sysfs.root() + "/missing");
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE(refusal->find("cannot tell whether a kernel driver drives channel 0x170-0x177"),
              std::string::npos)
        << *refusal;
}

} // namespace
