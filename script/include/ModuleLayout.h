#pragma once

#include <cstddef>
#include <cstdint>

namespace scandeck {

/// Byte and word layout of a self-scan script module.
namespace layout {

/// First 32-bit little-endian value of every module: bytes AA 55 1A 00.
inline constexpr std::uint32_t kSignature = 0x001A55AAu;
/// Size of a module as written, in bytes.
inline constexpr std::size_t kModuleBytes = 4096;
/// Size of a module as written, in 16-bit words.
inline constexpr std::size_t kModuleWords = kModuleBytes / 2;
/// Number of sectors in a module.
inline constexpr std::size_t kSectorCount = 8;
/// Words per sector.
inline constexpr std::size_t kSectorWords = 256;
/// Header words at the start of every sector.
inline constexpr std::size_t kHeaderWords = 7;
/// Word of the header that holds the entry count.
inline constexpr std::size_t kEntryCountWord = 2;
/// First byte of the eight version characters within the header.
inline constexpr std::size_t kVersionByteOffset = 6;
/// Number of version characters.
inline constexpr std::size_t kVersionBytes = 8;
/// Entry slots per sector.
inline constexpr std::size_t kSlotsPerSector = 31;
/// Words per entry slot: ID then P1 ... P7.
inline constexpr std::size_t kSlotWords = 8;
/// Word of the first slot within a sector.
inline constexpr std::size_t kFirstSlotWord = 7;
/// Word of the checksum within a sector.
inline constexpr std::size_t kChecksumWord = 255;
/// Most entries a module can hold.
inline constexpr std::size_t kMaxEntries = kSectorCount * kSlotsPerSector;
/// The loader's scan runs over word offsets below this bound (16 sectors' worth of data).
inline constexpr std::size_t kScanWordBound = 4096;
/// Most bytes the loader's scan can reach: the last slot starts below kScanWordBound.
inline constexpr std::size_t kScanReachBytes = kScanWordBound * 2;
/// ID of the entry that ends the script.
inline constexpr std::uint16_t kTerminatorId = 0x0000;

static_assert(kSectorCount * kSectorWords == kModuleWords);
static_assert(kFirstSlotWord + kSlotsPerSector * kSlotWords == kChecksumWord);
static_assert(kHeaderWords * 2 == kVersionByteOffset + kVersionBytes);

/// Word offset of entry slot `entry` (0-based, in script order) within a module.
constexpr std::size_t entryWord(std::size_t entry) {
    return kSectorWords * (entry / kSlotsPerSector) + kFirstSlotWord +
           kSlotWords * (entry % kSlotsPerSector);
}

/// Whether the loader's scan position `offset` (word 7 + 8k of the image) is no slot: its eight
/// words are the checksum word of one sector and the header of the next.
constexpr bool isSectorSeam(std::size_t offset) {
    return (offset + 1) % kSectorWords == 0;
}

// A seam is as long as a slot, so the scan's stride of one slot holds across sectors.
static_assert(1 + kHeaderWords == kSlotWords);
static_assert(isSectorSeam(kChecksumWord) && !isSectorSeam(entryWord(kSlotsPerSector - 1)));

} // namespace layout
} // namespace scandeck
