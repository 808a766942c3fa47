/*
 * Checks that an image of 16-bit little-endian words, loaded from bytes or started blank, keeps
 * its sector layout and checksums. A sector is 256 words: 7 of header, 31 entries of 8 words, and
 * the checksum in word 255. The tests fill an image, close its sectors for a family, and look at
 * the result both through word access and in the raw bytes. Closing comes after the header and
 * entries, because the checksum depends on the words the sector holds by then.
 */
#include "ModuleImage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using scandeck::CpuFamily;
using scandeck::ModuleEntry;
using scandeck::ModuleHeader;
using scandeck::ModuleImage;

namespace {

// The header of the worked checksum values: signature, entry count 2, version text "01234567".
const ModuleHeader kWorkedHeader{0x55AA, 0x001A, 0x0002, 0x3130, 0x3332, 0x3534, 0x3736};

// Contents depend only on size and seed, so a failing round can be repeated, while rounds with
// different seeds cover different data.
std::vector<std::uint8_t> randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    // Draws in unsigned and narrows afterwards, because uniform_int_distribution is not defined
    // for 8-bit integer types.
    std::uniform_int_distribution<unsigned> byte(0, 0xFF);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(byte(random));
    }
    return bytes;
}

} // namespace

TEST(ModuleImage, ReadsLittleEndianWordsFromDataOfAnyLength) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t word0;
        std::uint16_t word1;
        bool holdsWord1;
    };
    const std::vector<Case> cases = {
        {{0xAA, 0x55, 0x1A, 0x00}, 0x55AA, 0x001A, true},
        {{0xAA, 0x55, 0x1A, 0x00, 0x07}, 0x55AA, 0x001A, true},
        // A last odd byte is the low half of a word whose high half is missing.
        {{0xAA, 0x55, 0x1A}, 0x55AA, 0x001A, false},
        {{0x34, 0x12}, 0x1234, 0x0000, false},
        {{}, 0x0000, 0x0000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        const ModuleImage image(c.bytes);
        EXPECT_EQ(image.byteSize(), c.bytes.size());
        EXPECT_EQ(image.word(0), c.word0);
        EXPECT_EQ(image.word(1), c.word1);
        EXPECT_EQ(image.holdsWord(1), c.holdsWord1);
        // A word index far past the data must read as zero, not fail. The same rule gives 0x001A
        // above for the three-byte case, where the high half is absent, so holdsWord is what tells
        // a short word from a complete one.
        EXPECT_EQ(image.word(5000), 0x0000);
        EXPECT_EQ(image.bytes(), c.bytes);
    }
}

TEST(ModuleImage, OnlyTheFullLittleEndianSignatureIsAccepted) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool accepted;
    };
    // The third case holds the right two words with their halves swapped. The three-byte case
    // would match if only word values were compared, since the absent byte reads as zero; it is
    // refused because the signature must be there in full.
    const std::vector<Case> cases = {
        {{0xAA, 0x55, 0x1A, 0x00}, true},  {{0xAA, 0x55, 0x1A, 0x00, 0x07}, true},
        {{0x55, 0xAA, 0x00, 0x1A}, false}, {{0xAA, 0x55, 0x1A, 0x01}, false},
        {{0xAA, 0x55, 0x1A}, false},       {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModuleImage(c.bytes).hasSignature(), c.accepted) << c.bytes.size() << " bytes";
    }
}

TEST(ModuleImage, HeaderGoesIntoEverySectorAndEntriesIntoTheirSlots) {
    ModuleImage image;
    ASSERT_EQ(image.byteSize(), 4096u);
    image.setHeader(kWorkedHeader);
    const ModuleEntry first{0x0010, 1, 2, 3, 4, 5, 6, 7};
    const ModuleEntry last{0x00F5, 8, 9, 10, 11, 12, 13, 14};
    image.setEntry(0, first);
    image.setEntry(31, first);
    image.setEntry(247, last);
    for (std::size_t s = 0; s < 8; ++s) {
        for (std::size_t w = 0; w < 7; ++w) {
            EXPECT_EQ(image.word(s * 256 + w), kWorkedHeader[w]) << s << ":" << w;
        }
    }
    // Entry 0 at word 7, entry 31 (the first of sector 1) at word 263, entry 247 (the last of
    // sector 7) at words 2039 - 2046.
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(image.word(7 + k), first[k]);
        EXPECT_EQ(image.word(263 + k), first[k]);
        EXPECT_EQ(image.word(2039 + k), last[k]);
    }
    // Word 2047 is the checksum word of sector 7. Writing headers and entries leaves it zero; only
    // closing the sector fills it.
    EXPECT_EQ(image.word(2047), 0x0000);
    // 8 sectors of 31 slots make 248 entries, so 247 is the last valid index.
    EXPECT_THROW(image.setEntry(248, first), std::out_of_range);
}

// The worked values published with the module format, written little-endian into word 255.
TEST(ModuleImage, ClosingASectorWritesTheWorkedChecksum) {
    struct Case {
        bool withEntry;
        CpuFamily family;
        std::uint16_t checksum;
    };
    const std::vector<Case> cases = {
        {true, CpuFamily::PokerArdent, 0x7122},  {true, CpuFamily::Dsp, 0xD941},
        {false, CpuFamily::PokerArdent, 0x5F34}, {false, CpuFamily::Dsp, 0xD96D},
        {true, CpuFamily::None, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checksum);
        ModuleImage image;
        image.setHeader(kWorkedHeader);
        if (c.withEntry) {
            image.setEntry(0, {0x0010, 1, 2, 3, 4, 5, 6, 7});
        }
        image.closeSector(0, c.family);
        EXPECT_EQ(image.sector(0)[255], c.checksum);
        const std::vector<std::uint8_t> bytes = image.bytes();
        // Low byte first: 0x7122 is stored as 0x22 at byte 510 and 0x71 at byte 511.
        EXPECT_EQ(bytes[510], c.checksum & 0xFF);
        EXPECT_EQ(bytes[511], c.checksum >> 8);
        // With no family the checksum word is written as zero, and the sector still does not count
        // as verified.
        EXPECT_EQ(image.sectorVerifies(0, c.family), c.family != CpuFamily::None);
        // Sector 1 holds the same header by now, so a zero here shows that closing sector 0
        // touched no other sector.
        EXPECT_EQ(image.sector(1)[255], 0x0000);
    }
}

TEST(ModuleImage, AClosedSectorVerifiesUntilOneOfItsWordsChanges) {
    std::mt19937 random(4711);
    std::uniform_int_distribution<std::size_t> anyWord(0, 255);
    for (unsigned round = 0; round < 20; ++round) {
        for (const CpuFamily family : {CpuFamily::PokerArdent, CpuFamily::Dsp}) {
            ModuleImage image(randomBytes(4096, round));
            for (std::size_t s = 0; s < 8; ++s) {
                SCOPED_TRACE(s);
                image.closeSector(s, family);
                EXPECT_TRUE(image.sectorVerifies(s, family));
                EXPECT_FALSE(image.sectorVerifies(s, CpuFamily::None));
                std::vector<std::uint8_t> bytes = image.bytes();
                // Flips one bit in a copy, so the image stays intact for the next sector. Even
                // rounds hit the low byte of the word, odd rounds the high byte: sector 1, word
                // 255, round 1 gives (256 + 255) * 2 + 1 = 1023. The checksum word itself can be
                // drawn, and damage there must be noticed too.
                bytes[(s * 256 + anyWord(random)) * 2 + round % 2] ^= 0x10;
                EXPECT_FALSE(ModuleImage(bytes).sectorVerifies(s, family));
            }
        }
    }
}

TEST(ModuleImage, RechecksumChangesOnlyTheEightChecksumWords) {
    const std::vector<std::uint8_t> original = randomBytes(4096, 99);
    for (const CpuFamily family : {CpuFamily::PokerArdent, CpuFamily::Dsp, CpuFamily::None}) {
        SCOPED_TRACE(static_cast<int>(family));
        ModuleImage image(original);
        image.rechecksum(family);
        const std::vector<std::uint8_t> written = image.bytes();
        ASSERT_EQ(written.size(), original.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            // Bytes 510 and 511 of each 512-byte sector are the checksum; everything before them
            // must survive. Byte 1022, for example, gives 510 and is skipped.
            if (i % 512 < 510) {
                ASSERT_EQ(written[i], original[i]) << "byte " << i;
            }
        }
        for (std::size_t s = 0; s < 8; ++s) {
            // Verifies an image rebuilt from the written bytes, so the checksums must have reached
            // the output and not just the object.
            EXPECT_EQ(ModuleImage(written).sectorVerifies(s, family), family != CpuFamily::None);
            if (family == CpuFamily::None) {
                EXPECT_EQ(image.sector(s)[255], 0x0000);
            }
        }
    }
}

// Only whole sectors of the module count: a sector cut off by the end of the file and the
// sectors past the eighth are left as they are.
TEST(ModuleImage, RechecksumClosesOnlyTheModulesSectorsHeldInFull) {
    struct Case {
        std::size_t size;
        std::size_t fullSectors;
    };
    // The sizes sit on both sides of the sector edges: 511 bytes hold no full sector, 1100 hold
    // two and 76 bytes over, and 8192 would hold sixteen but count as eight.
    const std::vector<Case> cases = {{0, 0},    {511, 0},  {512, 1},  {1100, 2},
                                     {4095, 7}, {4096, 8}, {4097, 8}, {8192, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<std::uint8_t> original = randomBytes(c.size, 7);
        ModuleImage image(original);
        EXPECT_EQ(image.fullSectorCount(), c.fullSectors);
        image.rechecksum(CpuFamily::Dsp);
        const std::vector<std::uint8_t> written = image.bytes();
        ASSERT_EQ(written.size(), c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            // Outside the full sectors every byte must be unchanged, including those at offsets
            // 510 and 511 where a checksum would go.
            if (i / 512 >= c.fullSectors || i % 512 < 510) {
                ASSERT_EQ(written[i], original[i]) << "byte " << i;
            }
        }
        for (std::size_t s = 0; s < c.fullSectors; ++s) {
            EXPECT_TRUE(image.sectorVerifies(s, CpuFamily::Dsp)) << s;
        }
    }
}
