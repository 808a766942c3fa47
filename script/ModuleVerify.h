#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scandeck {

/// Which checksum variants one sector's checksum word holds for.
enum class SectorFamilies { Neither, PokerArdent, Dsp, Both };

/// The checksum verdict of a module's sectors.
struct ModuleVerification {
    /// One verdict per sector present in full (at most eight).
    std::vector<SectorFamilies> sectors;
};

/// Checks every sector that `data` holds in full against both checksum variants.
ModuleVerification verifyModule(const std::uint8_t* data, std::size_t size);

/// The verdict in a technician's words, for example "Checksums: DSP in 8 of 8 sectors".
std::string describeVerification(const ModuleVerification& verification);

} // namespace scandeck
