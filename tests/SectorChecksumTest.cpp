/*
 * Checks the sector checksums of the two CPU families, along with the entry positions and byte
 * order that module data depends on. A sector is 256 words, of which the first 255 are summed and
 * the last holds the result. SectorChecksum computes that closing word and sectorVerifies judges a
 * whole sector; they are held against worked values, against each other on random sectors, and
 * against a separate single-pass calculation.
 */
#include "SectorChecksum.h"

#include "ByteOrder.h"
#include "ModuleLayout.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using scandeck::CpuFamily;
using scandeck::SectorChecksum;
using scandeck::sectorVerifies;

namespace {

struct ChecksumCase {
    const char* name;
    std::vector<std::uint16_t> words;
    std::uint16_t pokerArdent;
    std::uint16_t dsp;
};

std::vector<std::uint16_t> filled(std::uint16_t value) {
    // 255 words, since the last word of a 256-word sector is the checksum itself.
    return std::vector<std::uint16_t>(255, value);
}

// A sector of 255 words: the header with version text "01234567", optionally entry 0.
std::vector<std::uint16_t> headerSector(bool withEntry) {
    std::vector<std::uint16_t> words(255, 0);
    // The last four words hold the text two characters each, the first in the low byte: '0' is
    // 0x30 and '1' is 0x31, giving 0x3130.
    const std::array<std::uint16_t, 7> header{0x55AA, 0x001A, 0x0002, 0x3130,
                                              0x3332, 0x3534, 0x3736};
    std::copy(header.begin(), header.end(), words.begin());
    if (withEntry) {
        const std::array<std::uint16_t, 8> entry{0x0010, 1, 2, 3, 4, 5, 6, 7};
        std::copy(entry.begin(), entry.end(), words.begin() + 7);
    }
    return words;
}

// Worked values as published with the module format; the last two are real header layouts.
const std::vector<ChecksumCase>& workedValues() {
    // The Dsp column is the complement of the 16-bit sum: 1 + 2 + 3 = 6 gives 0xFFF9. For
    // PokerArdent the same words take the running value through 2, 7 and 18; a last rotate and xor
    // makes 0x25, and its negation is 0xFFDB.
    static const std::vector<ChecksumCase> cases = {
        {"all zero", filled(0x0000), 0x0000, 0xFFFF},
        {"all one", filled(0x0001), 0xFE03, 0xFF00},
        {"all FFFF", filled(0xFFFF), 0xFFFF, 0x00FE},
        {"three words", {0x0001, 0x0002, 0x0003}, 0xFFDB, 0xFFF9},
        {"header and entry 0", headerSector(true), 0x7122, 0xD941},
        {"header only", headerSector(false), 0x5F34, 0xD96D},
    };
    return cases;
}

// The consequences stated with the two algorithms: one pass of Poker/Ardent's rotate-xor-add
// over all 256 words of a sector it closed ends at zero, and DSP's 256 words sum to 0xFFFF.
bool holdsByTheSinglePass(CpuFamily family, const std::array<std::uint16_t, 256>& sector) {
    std::uint16_t s = 0;
    for (const std::uint16_t word : sector) {
        if (family == CpuFamily::PokerArdent) {
            // Rotates left by one; the shift is done in int, and the cast drops what went past bit
            // 15.
            s = static_cast<std::uint16_t>((s << 1) | (s >> 15));
            s = static_cast<std::uint16_t>(s ^ 0x0001);
        }
        s = static_cast<std::uint16_t>(s + word);
    }
    // The closing word is the negation of the rotated and xored value, so adding it gives 0; for
    // Dsp it is the complement of the sum, so adding it gives 0xFFFF. Families other than
    // PokerArdent are judged by the plain sum, so callers pass only these two.
    return family == CpuFamily::PokerArdent ? s == 0x0000 : s == 0xFFFF;
}

} // namespace

TEST(SectorChecksum, MatchesWorkedValuesForBothFamilies) {
    for (const auto& c : workedValues()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SectorChecksum(CpuFamily::PokerArdent, c.words.data(), c.words.size()),
                  c.pokerArdent);
        EXPECT_EQ(SectorChecksum(CpuFamily::Dsp, c.words.data(), c.words.size()), c.dsp);
        EXPECT_EQ(SectorChecksum(CpuFamily::None, c.words.data(), c.words.size()), 0x0000);
    }
}

TEST(SectorChecksum, ClosedSectorVerifiesForItsFamilyOnly) {
    // A fixed seed makes a failing round come back on the next run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<unsigned> word(0, 0xFFFF);
    for (int round = 0; round < 200; ++round) {
        std::array<std::uint16_t, 256> sector{};
        for (std::size_t i = 0; i < 255; ++i) {
            sector[i] = static_cast<std::uint16_t>(word(random));
        }
        for (const CpuFamily family : {CpuFamily::PokerArdent, CpuFamily::Dsp}) {
            sector[255] = SectorChecksum(family, sector.data(), 255);
            EXPECT_TRUE(sectorVerifies(family, sector.data()));
            // The checksum is added last, so flipping one of its bits shifts the end value by
            // 0x0100 and can't cancel out. The next family overwrites the word, so the damage does
            // not carry over.
            sector[255] = static_cast<std::uint16_t>(sector[255] ^ 0x0100);
            EXPECT_FALSE(sectorVerifies(family, sector.data()));
        }
        EXPECT_FALSE(sectorVerifies(CpuFamily::None, sector.data()));
    }
}

TEST(SectorChecksum, VerifyingAgreesWithTheSinglePassOverTheWholeSector) {
    std::mt19937 random(777);
    std::uniform_int_distribution<unsigned> word(0, 0xFFFF);
    for (int round = 0; round < 400; ++round) {
        std::array<std::uint16_t, 256> sector{};
        for (std::uint16_t& w : sector) {
            w = static_cast<std::uint16_t>(word(random));
        }
        for (const CpuFamily family : {CpuFamily::PokerArdent, CpuFamily::Dsp}) {
            // Every other round the sector is closed, so both verdicts occur.
            if (round % 2 == 0) {
                // The odd rounds keep their random last word, which hardly ever fits.
                sector[255] = SectorChecksum(family, sector.data(), 255);
            }
            EXPECT_EQ(sectorVerifies(family, sector.data()), holdsByTheSinglePass(family, sector))
                << round;
        }
    }
}

TEST(SectorChecksum, DspSectorSummingToFFFFGetsZero) {
    std::vector<std::uint16_t> words(255, 0);
    words[0] = 0xFFF0;
    words[100] = 0x000F;
    // 0xFFF0 + 0x000F is 0xFFFF, whose complement is 0, so a zero checksum can be a real result.
    EXPECT_EQ(SectorChecksum(CpuFamily::Dsp, words.data(), words.size()), 0x0000);
}

TEST(SectorChecksum, RotationCarriesBit15IntoBit0) {
    // One word 0x8000: rotate+xor of 0 gives 1, +0x8000 gives 0x8001; the final rotate carries
    // bit 15 round to bit 0 (0x0003) before the xor (0x0002); negation gives 0xFFFE.
    const std::uint16_t word = 0x8000;
    EXPECT_EQ(SectorChecksum(CpuFamily::PokerArdent, &word, 1), 0xFFFE);
}

TEST(ModuleLayout, EntriesSkipTheChecksumPosition) {
    using scandeck::layout::entryWord;
    EXPECT_EQ(entryWord(0), 7u);
    EXPECT_EQ(entryWord(30), 247u);
    // Entries are 8 words long and 31 of them fill words 7 to 254 of a sector. Entry 31 would
    // start at 7 + 31 * 8 = 255, the checksum, so it moves to word 7 of the next sector, 256 + 7 =
    // 263.
    EXPECT_EQ(entryWord(31), 263u);
    EXPECT_EQ(entryWord(247), 2039u);
    for (std::size_t n = 0; n < scandeck::layout::kMaxEntries; ++n) {
        EXPECT_NE((entryWord(n) + 1) % 256, 0u);
    }
}

TEST(ByteOrder, WordsAreLittleEndian) {
    std::array<std::uint8_t, 4> bytes{};
    // The position counts bytes and may be odd, so the value lands in bytes 1 and 2.
    scandeck::writeLe16(bytes.data(), 1, 0xABCD);
    EXPECT_EQ(bytes[1], 0xCD);
    EXPECT_EQ(bytes[2], 0xAB);
    const std::array<std::uint8_t, 4> signature{0xAA, 0x55, 0x1A, 0x00};
    EXPECT_EQ(scandeck::readLe32(signature.data(), 0), 0x001A55AAu);
}
