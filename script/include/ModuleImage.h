#pragma once

#include "ModuleLayout.h"
#include "SectorChecksum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scandeck {

/// The seven header words at the start of every sector: signature, entry count, version text.
using ModuleHeader = std::array<std::uint16_t, layout::kHeaderWords>;

/// The eight words of one entry slot: ID, then P1 ... P7.
using ModuleEntry = std::array<std::uint16_t, layout::kSlotWords>;

/// The 256 words of one sector.
using SectorWords = std::array<std::uint16_t, layout::kSectorWords>;

/// A module as 16-bit words in sectors of 256 words: the one place that knows where a sector's
/// header, entries and checksum word lie and how the words sit in the bytes of a file. It holds
/// either a module as written (eight sectors) or the data of a file of any length, whose
/// missing bytes read as zero. Entries and checksums are written into a module as written or
/// into whole sectors of a file.
class ModuleImage {
public:
    /// A module as written before it is filled: eight sectors of zero words.
    ModuleImage();
    /// The `size` bytes at `data`, little-endian words; a last odd byte is the low half of a word.
    ModuleImage(const std::uint8_t* data, std::size_t size);
    /// The words of `bytes`.
    explicit ModuleImage(const std::vector<std::uint8_t>& bytes);

    /// Number of bytes the image holds: 4096 for a module as written.
    std::size_t byteSize() const { return m_byteSize; }
    /// Whether the image holds both bytes of word `w`.
    bool holdsWord(std::size_t w) const { return (w + 1) * 2 <= m_byteSize; }
    /// Word `w`; bytes the image lacks read as zero.
    std::uint16_t word(std::size_t w) const {
        const std::size_t s = w / layout::kSectorWords;
        return s < m_sectors.size() ? m_sectors[s][w % layout::kSectorWords] : std::uint16_t{0};
    }

    /// Whether the image begins with the signature: bytes AA 55 1A 00.
    bool hasSignature() const;
    /// Words 0 - 6 of the first sector; bytes the image lacks read as zero.
    ModuleHeader header() const;
    /// The version characters, bytes 6 - 13 up to the first zero byte, as far as the image
    /// holds them; undecoded.
    std::string versionBytes() const;
    /// Puts `header` at the start of every sector.
    void setHeader(const ModuleHeader& header);
    /// Puts `entry` into the slot of entry `index` (0-based, in script order), which must lie
    /// within the image.
    void setEntry(std::size_t index, const ModuleEntry& entry);

    /// Number of the module's sectors (the first eight at most) that the image holds in full:
    /// those that sector(), closeSector(), sectorVerifies() and rechecksum() work on.
    std::size_t fullSectorCount() const;
    /// The words of sector `s` (below fullSectorCount()).
    const SectorWords& sector(std::size_t s) const { return m_sectors.at(s); }
    /// Sets the checksum word of sector `s` to the checksum of `family` over its words 0 - 254.
    void closeSector(std::size_t s, CpuFamily family);
    /// Whether sector `s` holds a valid checksum for `family` (never for None).
    bool sectorVerifies(std::size_t s, CpuFamily family) const;
    /// Closes every sector that the image holds in full; no other word changes.
    void rechecksum(CpuFamily family);

    /// The image as the bytes of a file: byteSize() bytes, little-endian words.
    std::vector<std::uint8_t> bytes() const;

private:
    std::vector<SectorWords> m_sectors;
    std::size_t m_byteSize;
};

} // namespace scandeck
