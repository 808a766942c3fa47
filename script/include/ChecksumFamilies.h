#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace scandeck {

/// Drive controller family; it selects the sector checksum variant.
enum class CpuFamily { None, PokerArdent, Dsp };

/// Poker/Ardent: rotate-xor-add over the `count` words, one final rotate-xor, then negate.
std::uint16_t pokerArdentChecksum(const std::uint16_t* words, std::size_t count);

/// DSP: the one's complement of the sum of the `count` words.
std::uint16_t dspChecksum(const std::uint16_t* words, std::size_t count);

/// One controller family as every part of the system names and checks it.
struct ChecksumFamily {
    CpuFamily family;                 ///< its value in the code
    std::string_view commandLineName; ///< in the tool's arguments and JSON: "poker-ardent"
    std::string_view windowName;      ///< in the window and the verdicts: "Poker/Ardent"
    /// The word that closes a sector whose first `count` words are `words`.
    std::uint16_t (*checksum)(const std::uint16_t* words, std::size_t count);
};

/// Every family, in the order in which the verdicts name them. A new family is one row here
/// and its checksum function.
inline constexpr ChecksumFamily kChecksumFamilies[] = {
    {CpuFamily::PokerArdent, "poker-ardent", "Poker/Ardent", pokerArdentChecksum},
    {CpuFamily::Dsp, "dsp", "DSP", dspChecksum},
};

/// How many families there are.
inline constexpr std::size_t kFamilyCount = std::size(kChecksumFamilies);

/// A set of families, by their place in kChecksumFamilies.
using FamilySet = std::bitset<kFamilyCount>;

/// The row of `family`, or nullptr for None.
const ChecksumFamily* checksumFamily(CpuFamily family);

/// The row whose command-line name is `name`, or nullptr.
const ChecksumFamily* familyOnCommandLine(std::string_view name);

/// The row whose window name is `name`, or nullptr.
const ChecksumFamily* familyInWindow(std::string_view name);

/// The command-line names joined as the usage shows the choice: "poker-ardent|dsp".
std::string commandLineFamilyChoice();

/// The command-line names as a sentence lists them: "poker-ardent or dsp".
std::string commandLineFamilyList();

} // namespace scandeck
