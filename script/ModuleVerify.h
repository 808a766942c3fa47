#pragma once

#include "ModuleImage.h"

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

/// The verdict over a whole module, one word for scripts and exit codes.
enum class ChecksumSummary {
    /// All eight sectors hold for Poker/Ardent (some may hold for DSP as well).
    PokerArdent,
    /// All eight sectors hold for DSP (some may hold for Poker/Ardent as well).
    Dsp,
    /// All eight sectors hold for both variants alike.
    EitherFamily,
    /// All eight sectors present, but no one family holds in all of them.
    Mixed,
    /// All eight sectors present and not one holds for either family.
    Neither,
    /// Fewer than eight sectors are present in full.
    Incomplete,
};

/// Checks every sector of the module that `image` holds in full against both checksum variants.
ModuleVerification verifyModule(const ModuleImage& image);

/// The summary of `verification`.
ChecksumSummary summarizeVerification(const ModuleVerification& verification);

/// Whether the summary names one family that holds in all eight sectors.
bool isConsistent(ChecksumSummary summary);

/// The verdict in a technician's words, for example "Checksums: DSP in 8 of 8 sectors".
std::string describeVerification(const ModuleVerification& verification);

/// Whether a file of `fileBytes` bytes has the size of a module as written (4096 bytes).
bool hasModuleSize(std::uint64_t fileBytes);

/// The size of a file that is no module's size, for example "9096 bytes; a module has 4096";
/// empty for a file of exactly 4096 bytes.
std::string describeModuleSize(std::uint64_t fileBytes);

} // namespace scandeck
