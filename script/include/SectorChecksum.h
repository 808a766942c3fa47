#pragma once

#include "ChecksumFamilies.h"

#include <cstddef>
#include <cstdint>

namespace scandeck {

/// Checksum word that closes a sector whose first `count` words are `words`
/// (a module passes words 0 - 254); no family gives 0x0000.
std::uint16_t SectorChecksum(CpuFamily family, const std::uint16_t* words, std::size_t count);

/// Whether word 255 of the sector of 256 words is the checksum of `family` over words 0 - 254
/// (never for None).
bool sectorVerifies(CpuFamily family, const std::uint16_t* sectorWords);

} // namespace scandeck
