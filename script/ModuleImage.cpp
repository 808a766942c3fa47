/*
 * Converts between the little-endian bytes of a file and sectors of 16-bit words, and places
 * headers, entries and checksums among those words. The byte size is kept apart from the sectors,
 * because the last sector may be only partly backed by data. A checksum covers the words before
 * it, so a sector has to be closed after its header and entries are in place.
 */
#include "ModuleImage.h"

#include "ByteOrder.h"

#include <algorithm>

namespace scandeck {
namespace {

constexpr std::size_t kSectorBytes = layout::kSectorWords * 2;

// Rounds up, so that a partial last sector gets storage too: 512 bytes give 1 sector, 513 give 2
// and 0 give none.
std::size_t sectorsFor(std::size_t bytes) {
    return (bytes + kSectorBytes - 1) / kSectorBytes;
}

} // namespace

ModuleImage::ModuleImage() : m_sectors(layout::kSectorCount), m_byteSize(layout::kModuleBytes) {}

ModuleImage::ModuleImage(const std::uint8_t* data, std::size_t size)
    : m_sectors(sectorsFor(size)), m_byteSize(size) {
    const std::size_t wholeWords = size / 2;
    for (std::size_t w = 0; w < wholeWords; ++w) {
        m_sectors[w / layout::kSectorWords][w % layout::kSectorWords] = readLe16(data, w * 2);
    }
    // Five bytes, for instance, fill words 0 and 1 and leave data[4] as word 2 with a zero high
    // half.
    if (size % 2 != 0) {
        m_sectors[wholeWords / layout::kSectorWords][wholeWords % layout::kSectorWords] =
            data[size - 1];
    }
}

ModuleImage::ModuleImage(const std::vector<std::uint8_t>& bytes)
    : ModuleImage(bytes.data(), bytes.size()) {}

bool ModuleImage::hasSignature() const {
    // Without the length check the three bytes AA 55 1A would pass, because the lacking fourth
    // byte reads as zero.
    return holdsWord(1) &&
           ((static_cast<std::uint32_t>(word(1)) << 16) | word(0)) == layout::kSignature;
}

ModuleHeader ModuleImage::header() const {
    ModuleHeader header{};
    for (std::size_t w = 0; w < header.size(); ++w) {
        header[w] = word(w);
    }
    return header;
}

std::string ModuleImage::versionBytes() const {
    std::string version;
    const std::size_t end =
        std::min(m_byteSize, layout::kVersionByteOffset + layout::kVersionBytes);
    for (std::size_t b = layout::kVersionByteOffset; b < end; ++b) {
        // An even byte offset is the low half of a word: byte 6 is the low half of word 3 and byte
        // 7 its high half.
        const auto byte = static_cast<char>(b % 2 == 0 ? word(b / 2) & 0xFFu : word(b / 2) >> 8);
        if (byte == 0) {
            break;
        }
        version.push_back(byte);
    }
    return version;
}

void ModuleImage::setHeader(const ModuleHeader& header) {
    for (SectorWords& sector : m_sectors) {
        std::copy(header.begin(), header.end(), sector.begin());
    }
}

void ModuleImage::setEntry(std::size_t index, const ModuleEntry& entry) {
    const std::size_t first = layout::entryWord(index);
    // Entry 31 starts at word 263, which is word 7 of sector 1. For a sector the image lacks, at()
    // throws.
    SectorWords& sector = m_sectors.at(first / layout::kSectorWords);
    std::copy(entry.begin(), entry.end(), sector.begin() + first % layout::kSectorWords);
}

std::size_t ModuleImage::fullSectorCount() const {
    // 1300 bytes take up three sectors of storage but count as 2 here, so rechecksum() leaves the
    // partial third one alone.
    return std::min(m_byteSize / kSectorBytes, layout::kSectorCount);
}

void ModuleImage::closeSector(std::size_t s, CpuFamily family) {
    SectorWords& sector = m_sectors.at(s);
    sector[layout::kChecksumWord] = SectorChecksum(family, sector.data(), layout::kChecksumWord);
}

bool ModuleImage::sectorVerifies(std::size_t s, CpuFamily family) const {
    return scandeck::sectorVerifies(family, m_sectors.at(s).data());
}

void ModuleImage::rechecksum(CpuFamily family) {
    for (std::size_t s = 0; s < fullSectorCount(); ++s) {
        closeSector(s, family);
    }
}

std::vector<std::uint8_t> ModuleImage::bytes() const {
    std::vector<std::uint8_t> bytes(m_sectors.size() * kSectorBytes);
    std::size_t offset = 0;
    for (const SectorWords& sector : m_sectors) {
        for (const std::uint16_t w : sector) {
            writeLe16(bytes.data(), offset, w);
            offset += 2;
        }
    }
    // The words past the data are zero, and so is the high half of a last odd byte's word.
    bytes.resize(m_byteSize);
    return bytes;
}

} // namespace scandeck
