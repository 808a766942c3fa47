#include "SectorChecksum.h"

#include "ModuleLayout.h"

namespace scandeck {
namespace {

std::uint16_t rotateLeftXorOne(std::uint16_t s) {
    const auto rotated = static_cast<std::uint16_t>((s << 1) | (s >> 15));
    return static_cast<std::uint16_t>(rotated ^ 0x0001u);
}

// Poker/Ardent: rotate-xor-add over the words, one final rotate-xor, then negate.
std::uint16_t pokerArdentChecksum(const std::uint16_t* words, std::size_t count) {
    std::uint16_t s = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s = static_cast<std::uint16_t>(rotateLeftXorOne(s) + words[i]);
    }
    return static_cast<std::uint16_t>(0x10000u - rotateLeftXorOne(s));
}

// DSP: the one's complement of the word sum.
std::uint16_t dspChecksum(const std::uint16_t* words, std::size_t count) {
    std::uint16_t s = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s = static_cast<std::uint16_t>(s + words[i]);
    }
    return static_cast<std::uint16_t>(0xFFFFu - s);
}

} // namespace

std::uint16_t SectorChecksum(CpuFamily family, const std::uint16_t* words, std::size_t count) {
    switch (family) {
    case CpuFamily::PokerArdent:
        return pokerArdentChecksum(words, count);
    case CpuFamily::Dsp:
        return dspChecksum(words, count);
    case CpuFamily::None:
        break;
    }
    return 0x0000;
}

// Comparing the stored word with a fresh checksum holds every family to the same rule, so a
// family is defined by its checksum alone.
bool sectorVerifies(CpuFamily family, const std::uint16_t* sectorWords) {
    return family != CpuFamily::None &&
           sectorWords[layout::kChecksumWord] ==
               SectorChecksum(family, sectorWords, layout::kChecksumWord);
}

} // namespace scandeck
