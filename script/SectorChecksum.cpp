#include "SectorChecksum.h"

#include "ModuleLayout.h"

namespace scandeck {
namespace {

std::uint16_t rotateLeftXorOne(std::uint16_t s) {
    const auto rotated = static_cast<std::uint16_t>((s << 1) | (s >> 15));
    return static_cast<std::uint16_t>(rotated ^ 0x0001u);
}

} // namespace

std::uint16_t pokerArdentChecksum(const std::uint16_t* words, std::size_t count) {
    std::uint16_t s = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s = static_cast<std::uint16_t>(rotateLeftXorOne(s) + words[i]);
    }
    return static_cast<std::uint16_t>(0x10000u - rotateLeftXorOne(s));
}

std::uint16_t dspChecksum(const std::uint16_t* words, std::size_t count) {
    std::uint16_t s = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s = static_cast<std::uint16_t>(s + words[i]);
    }
    return static_cast<std::uint16_t>(0xFFFFu - s);
}

std::uint16_t SectorChecksum(CpuFamily family, const std::uint16_t* words, std::size_t count) {
    const ChecksumFamily* row = checksumFamily(family);
    return row == nullptr ? 0x0000 : row->checksum(words, count);
}

// Comparing the stored word with a fresh checksum holds every family to the same rule, so a
// family is defined by its checksum alone.
bool sectorVerifies(CpuFamily family, const std::uint16_t* sectorWords) {
    return family != CpuFamily::None &&
           sectorWords[layout::kChecksumWord] ==
               SectorChecksum(family, sectorWords, layout::kChecksumWord);
}

} // namespace scandeck
