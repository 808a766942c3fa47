#include "SectorChecksum.h"

#include "ByteOrder.h"
#include "ModuleLayout.h"

namespace scandeck {
namespace {

std::uint16_t rotateLeftXorOne(std::uint16_t s) {
    const auto rotated = static_cast<std::uint16_t>((s << 1) | (s >> 15));
    return static_cast<std::uint16_t>(rotated ^ 0x0001u);
}

// Poker/Ardent: rotate-xor-add over the words, one final rotate-xor, then negate, so that the
// same pass over the whole sector (checksum word included) ends at zero.
std::uint16_t pokerArdentRun(const std::uint16_t* words, std::size_t count) {
    std::uint16_t s = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s = static_cast<std::uint16_t>(rotateLeftXorOne(s) + words[i]);
    }
    return s;
}

std::uint16_t wordSum(const std::uint16_t* words, std::size_t count) {
    std::uint16_t s = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s = static_cast<std::uint16_t>(s + words[i]);
    }
    return s;
}

} // namespace

std::uint16_t SectorChecksum(CpuFamily family, const std::uint16_t* words, std::size_t count) {
    switch (family) {
    case CpuFamily::PokerArdent: {
        const std::uint16_t s = rotateLeftXorOne(pokerArdentRun(words, count));
        return static_cast<std::uint16_t>(0x10000u - s);
    }
    case CpuFamily::Dsp:
        return static_cast<std::uint16_t>(0xFFFFu - wordSum(words, count));
    case CpuFamily::None:
        break;
    }
    return 0x0000;
}

bool sectorVerifies(CpuFamily family, const std::uint16_t* sectorWords) {
    switch (family) {
    case CpuFamily::PokerArdent:
        return pokerArdentRun(sectorWords, layout::kSectorWords) == 0x0000;
    case CpuFamily::Dsp:
        return wordSum(sectorWords, layout::kSectorWords) == 0xFFFF;
    case CpuFamily::None:
        break;
    }
    return false;
}

bool hasModuleSignature(const std::uint8_t* bytes, std::size_t size) {
    return size >= 4 && readLe32(bytes, 0) == layout::kSignature;
}

} // namespace scandeck
