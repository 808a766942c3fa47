#pragma once

#include "ModuleImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scandeck {

/// The checksum verdict of a module's sectors.
struct ModuleVerification {
    /// Per sector present in full (at most eight), the families whose checksum it holds.
    std::vector<FamilySet> sectors;
};

/// The verdict over a whole module, one word for scripts and exit codes.
struct ChecksumSummary {
    enum class Kind {
        /// All eight sectors hold for the families in `families` (some may hold for more).
        Consistent,
        /// All eight sectors present, but no one family holds in all of them.
        Mixed,
        /// All eight sectors present and not one holds for any family.
        Neither,
        /// Fewer than eight sectors are present in full.
        Incomplete,
    };
    Kind kind = Kind::Incomplete;
    /// For Consistent: every family that holds in all eight sectors; empty otherwise.
    FamilySet families;

    bool operator==(const ChecksumSummary& other) const {
        return kind == other.kind && families == other.families;
    }
};

/// Checks every sector of the module that `image` holds in full against every family.
ModuleVerification verifyModule(const ModuleImage& image);

/// The summary of `verification`.
ChecksumSummary summarizeVerification(const ModuleVerification& verification);

/// Whether at least one family holds in all eight sectors.
bool isConsistent(const ChecksumSummary& summary);

/// The verdict in a technician's words, for example "Checksums: DSP in 8 of 8 sectors".
std::string describeVerification(const ModuleVerification& verification);

/// One word for the families of a sector or a summary, each family by `nameOf`: a family's
/// name, "neither" for none, "both" for the two of two ("all" for all of more), and the
/// names joined by '+' for some of several.
std::string familySetWord(const FamilySet& families,
                          std::string_view (*nameOf)(const ChecksumFamily& family));

/// Whether a file of `fileBytes` bytes has the size of a module as written (4096 bytes).
bool hasModuleSize(std::uint64_t fileBytes);

/// The size of a file that is no module's size, for example "9096 bytes; a module has 4096";
/// empty for a file of exactly 4096 bytes.
std::string describeModuleSize(std::uint64_t fileBytes);

} // namespace scandeck
