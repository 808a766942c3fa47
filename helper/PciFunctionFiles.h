#pragma once

#include "Result.h"
#include "SysfsAccess.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace scandeck {

/// Folder of the PCI functions in a sysfs tree.
inline constexpr const char* kPciDevicesFolder = "bus/pci/devices";

/// A class code as the kernel writes it: "0x010180".
std::string classCodeText(std::uint32_t classCode);

/// One base address register as the function's `resource` file shows it.
struct PciBar {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t flags = 0;

    /// Whether the kernel assigned this BAR a range of I/O ports.
    bool holdsIoPorts() const;
};

/// The six base address registers of a function.
using PciBars = std::array<PciBar, 6>;

/// The first words of a function's configuration space.
struct PciConfigHeader {
    std::uint16_t vendor = 0;
    std::uint16_t device = 0;
    std::uint16_t command = 0;

    /// Whether the function answers I/O-port cycles (command register bit 0).
    bool decodesIoPorts() const { return (command & 0x0001u) != 0; }
};

/// The class code of the function at `address`: 0x010180 is an IDE controller.
Result<std::uint32_t> readClassCode(const SysfsAccess& sysfs, const std::string& address);

/// Vendor, device and command register from the function's `config` file.
Result<PciConfigHeader> readConfigHeader(const SysfsAccess& sysfs, const std::string& address);

/// The function's BARs from its `resource` file.
Result<PciBars> readBars(const SysfsAccess& sysfs, const std::string& address);

/// The name of the driver bound to the function, or nothing when none is.
Result<std::optional<std::string>> readDriverName(const SysfsAccess& sysfs,
                                                  const std::string& address);

} // namespace scandeck
