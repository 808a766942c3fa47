#pragma once

// A made-up sysfs tree in a temporary folder, laid out as the kernel lays out /sys: functions
// under devices/, links to them in bus/pci/devices, drivers in bus/pci/drivers.

#include "TempFolder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_sysfs {

// Flags of the kernel's struct resource as `resource` shows them.
inline constexpr std::uint64_t kLegacyIoFlags = 0x110;    // IORESOURCE_IO | IORESOURCE_PCI_FIXED
inline constexpr std::uint64_t kIoBarFlags = 0x40101;     // IORESOURCE_IO | SIZEALIGN, I/O space
inline constexpr std::uint64_t kMemoryBarFlags = 0x40200; // IORESOURCE_MEM | SIZEALIGN

/// One line of a function's `resource` file.
struct Bar {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t flags = 0;
};

/// An I/O BAR of `size` ports from `start`.
inline Bar ioBar(std::uint64_t start, std::uint64_t size) {
    return {start, start + size - 1, kIoBarFlags};
}

/// A PCI function as its sysfs folder shows it.
struct PciFunction {
    std::string address;
    std::uint32_t classCode = 0;
    std::uint16_t vendor = 0;
    std::uint16_t device = 0;
    std::vector<Bar> bars;          // BAR0 onwards; the rest of the six are empty
    std::string driver;             // empty: none bound
    std::uint16_t command = 0x0007; // I/O, memory, bus master
};

/// The sysfs tree; everything is removed with it.
class FakeSysfsTree {
public:
    FakeSysfsTree() {
        for (const char* folder : {"bus/pci/devices", "bus/pci/drivers", "bus/platform/devices",
                                   "devices/platform", "module/libata"}) {
            std::filesystem::create_directories(m_folder.path() / folder);
        }
    }

    /// The root, as "/sys" is for the real tree.
    std::string root() const { return m_folder.path().string(); }
    /// The folder of the function at `address`.
    std::filesystem::path functionFolder(const std::string& address) const {
        return m_folder.path() / "devices" / "pci0000:00" / address;
    }

    /// Adds `function` with its class, config, resource and driver link.
    void add(const PciFunction& function) {
        const auto folder = functionFolder(function.address);
        std::filesystem::create_directories(folder);
        char classText[16];
        std::snprintf(classText, sizeof classText, "0x%06x\n", function.classCode);
        testing_files::writeText((folder / "class").string(), classText);
        testing_files::writeBytes((folder / "config").string(), configSpace(function));
        std::string resource;
        for (std::size_t index = 0; index < 7; ++index) {
            const Bar bar = index < function.bars.size() ? function.bars[index] : Bar{};
            char line[64];
            std::snprintf(line, sizeof line, "0x%016llx 0x%016llx 0x%016llx\n",
                          static_cast<unsigned long long>(bar.start),
                          static_cast<unsigned long long>(bar.end),
                          static_cast<unsigned long long>(bar.flags));
            resource += line;
        }
        testing_files::writeText((folder / "resource").string(), resource);
        if (!function.driver.empty()) {
            bindDriver(function.address, function.driver);
        }
        std::filesystem::create_directory_symlink("../../../devices/pci0000:00/" + function.address,
                                                  m_folder.path() / "bus/pci/devices" /
                                                      function.address);
    }

    /// Binds `driver` to the function at `address`, as the kernel links it.
    void bindDriver(const std::string& address, const std::string& driver) {
        std::filesystem::create_directories(m_folder.path() / "bus/pci/drivers" / driver);
        std::filesystem::create_directory_symlink("../../../bus/pci/drivers/" + driver,
                                                  functionFolder(address) / "driver");
    }

    /// Replaces the function's `name` file with `bytes`.
    void overwrite(const std::string& address, const std::string& name,
                   const std::string& bytes) const {
        testing_files::writeText((functionFolder(address) / name).string(), bytes);
    }

    /// Makes the module `name` loaded.
    void loadModule(const std::string& name) const {
        std::filesystem::create_directories(m_folder.path() / "module" / name / "parameters");
    }

    /// Adds the platform device `name` ("pata_legacy.0").
    void addPlatformDevice(const std::string& name) const {
        std::filesystem::create_directories(m_folder.path() / "devices/platform" / name);
        std::filesystem::create_directory_symlink("../../../devices/platform/" + name,
                                                  m_folder.path() / "bus/platform/devices" / name);
    }

private:
    // The 64 bytes that anyone may read: IDs, command register, class code.
    static std::vector<std::uint8_t> configSpace(const PciFunction& function) {
        std::vector<std::uint8_t> bytes(64, 0);
        const auto put16 = [&](std::size_t at, std::uint16_t value) {
            bytes[at] = static_cast<std::uint8_t>(value & 0xff);
            bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
        };
        put16(0, function.vendor);
        put16(2, function.device);
        put16(4, function.command);
        bytes[9] = static_cast<std::uint8_t>(function.classCode & 0xff);
        bytes[10] = static_cast<std::uint8_t>((function.classCode >> 8) & 0xff);
        bytes[11] = static_cast<std::uint8_t>(function.classCode >> 16);
        return bytes;
    }

    testing_files::TempFolder m_folder;
};

// Functions of real machines, with the BARs that their kernels show.

/// PIIX3 IDE in compatibility mode (QEMU "pc"): the kernel fills BAR0-3 with the legacy ports.
inline PciFunction legacyPiix(const std::string& driver = "") {
    return {"0000:00:01.1",
            0x010180,
            0x8086,
            0x7010,
            {{0x1f0, 0x1f7, kLegacyIoFlags},
             {0x3f6, 0x3f6, kLegacyIoFlags},
             {0x170, 0x177, kLegacyIoFlags},
             {0x376, 0x376, kLegacyIoFlags},
             ioBar(0xc040, 16)},
            driver};
}

/// ICH10 SATA in IDE mode, both channels native.
inline PciFunction intelNative(const std::string& driver = "") {
    return {"0000:00:1f.2",
            0x01018f,
            0x8086,
            0x3a20,
            {ioBar(0xb000, 8), ioBar(0xaf00, 4), ioBar(0xae00, 8), ioBar(0xad00, 4),
             ioBar(0xac00, 16), ioBar(0xab00, 16)},
            driver};
}

/// The PATA function of a JMicron JMB363.
inline PciFunction jmicronPata(const std::string& driver = "") {
    return {
        "0000:03:00.1",
        0x010185,
        0x197b,
        0x2363,
        {ioBar(0xec00, 8), ioBar(0xe880, 4), ioBar(0xe800, 8), ioBar(0xe480, 4), ioBar(0xe400, 16)},
        driver};
}

/// The SATA function of the same chip, in AHCI mode.
inline PciFunction jmicronAhci(const std::string& driver = "ahci") {
    return {"0000:03:00.0",
            0x010601,
            0x197b,
            0x2363,
            {{}, {}, {}, {}, {}, {0xfe8fe000, 0xfe8fffff, kMemoryBarFlags}},
            driver};
}

/// A SiI 3112 card; its firmware calls it RAID (0x010400) or other storage (0x018000).
inline PciFunction sil3112(std::uint32_t classCode = 0x010400, const std::string& driver = "") {
    return {"0000:05:01.0",
            classCode,
            0x1095,
            0x3112,
            {ioBar(0x9000, 8),
             ioBar(0x9400, 4),
             ioBar(0x9800, 8),
             ioBar(0x9c00, 4),
             ioBar(0xa000, 16),
             {0xe9000000, 0xe90001ff, kMemoryBarFlags}},
            driver};
}

/// A Promise Ultra133 TX2 (PDC20269) card as lspci shows one: "other mass storage", standard
/// native task files in BAR0-3, its bus-master block and a memory BAR.
inline PciFunction pdc20269(const std::string& driver = "") {
    return {"0000:05:02.0",
            0x018085,
            0x105a,
            0x4d69,
            {ioBar(0xd800, 8),
             ioBar(0xd400, 4),
             ioBar(0xd000, 8),
             ioBar(0xcc00, 4),
             ioBar(0xc800, 16),
             {0xe5000000, 0xe5003fff, kMemoryBarFlags}},
            driver};
}

/// A VIA VT6421 card: two SATA channels and one PATA channel, sixteen ports each.
inline PciFunction vt6421(const std::string& driver = "") {
    return {"0000:01:0a.0",
            0x010400,
            0x1106,
            0x3249,
            {ioBar(0x9400, 16), ioBar(0x9800, 16), ioBar(0x9c00, 16), ioBar(0xa000, 16),
             ioBar(0xa400, 32), ioBar(0xa800, 256)},
            driver};
}

/// The ICH9 AHCI controller of QEMU "q35".
inline PciFunction q35Ahci(const std::string& driver = "ahci") {
    return {"0000:00:1f.2",
            0x010601,
            0x8086,
            0x2922,
            {{}, {}, {}, {}, ioBar(0xc060, 32), {0xfebd5000, 0xfebd5fff, kMemoryBarFlags}},
            driver};
}

/// A host bridge, a network card and a virtio disk: no ATA channels among them.
inline std::vector<PciFunction> otherFunctions() {
    return {{"0000:00:00.0", 0x060000, 0x8086, 0x1237, {}, ""},
            {"0000:00:03.0", 0x020000, 0x8086, 0x100e, {ioBar(0xc000, 64)}, "e1000"},
            {"0000:00:04.0", 0x018000, 0x1af4, 0x1001, {ioBar(0xc080, 64)}, "virtio-pci"}};
}

} // namespace testing_sysfs
