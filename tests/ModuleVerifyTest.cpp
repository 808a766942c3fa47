/*
 * Checks checksum verification of a module at three levels: the set of families found for each
 * sector, the summary drawn from those sets, and the sentence shown to the user. Most tests build
 * module bytes with ModuleBuilder, close chosen sectors with a chosen checksum and pass the result
 * through verifyModule, summarizeVerification and describeVerification. The last test skips the
 * bytes and hands made-up sector sets straight to the later steps. Content has to be in place
 * before a sector is closed, because the closing word is computed from the words present at that
 * moment.
 */
#include "ModuleVerify.h"

#include "ModuleBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using scandeck::ChecksumSummary;
using scandeck::CpuFamily;
using scandeck::FamilySet;
using testing_modules::ModuleBuilder;
using Kind = ChecksumSummary::Kind;

namespace {

// Gives each family the bit that matches its position in kChecksumFamilies, so the sets built here
// compare equal to those of verifyModule. The pointer subtraction needs an entry inside that
// table, so pass only families that are listed there.
FamilySet familiesOf(std::initializer_list<CpuFamily> families) {
    FamilySet set;
    for (const CpuFamily family : families) {
        set.set(static_cast<std::size_t>(scandeck::checksumFamily(family) -
                                         std::begin(scandeck::kChecksumFamilies)));
    }
    return set;
}

// The summary of a module whose eight sectors all hold for `families`.
ChecksumSummary throughout(std::initializer_list<CpuFamily> families) {
    return {Kind::Consistent, familiesOf(families)};
}

// These three kinds carry an empty family set, because no family is claimed for the whole module.
const ChecksumSummary kMixed{Kind::Mixed, {}};
const ChecksumSummary kNeither{Kind::Neither, {}};
const ChecksumSummary kIncomplete{Kind::Incomplete, {}};

// Closes sector `s` of `module` with the checksum of `family` (None leaves a wrong word).
void closeSector(ModuleBuilder& module, std::size_t s, CpuFamily family) {
    // A sector has 256 words; the first 255 are summed and the last holds the checksum.
    std::vector<std::uint16_t> words(255);
    for (std::size_t w = 0; w < 255; ++w) {
        words[w] = module.word(s * 256 + w);
    }
    // Both checksums are computed whichever family is asked for, since a wrong word has to differ
    // from both.
    const std::uint16_t poker = scandeck::SectorChecksum(CpuFamily::PokerArdent, words.data(), 255);
    const std::uint16_t dsp = scandeck::SectorChecksum(CpuFamily::Dsp, words.data(), 255);
    std::uint16_t value = 0;
    if (family == CpuFamily::PokerArdent) {
        value = poker;
    } else if (family == CpuFamily::Dsp) {
        value = dsp;
    } else {
        // Ends after at most two steps: with checksums 0 and 1, value goes from 0 to 1 to 2 and
        // stays there.
        while (value == poker || value == dsp) {
            ++value;
        }
    }
    module.setWord(s * 256 + 255, value);
}

// Sets words 253 - 255 of sector 0 so that its checksum word holds for both variants.
void makeSectorValidForBoth(ModuleBuilder& module) {
    std::vector<std::uint16_t> words(256);
    for (std::size_t w = 0; w < 256; ++w) {
        words[w] = module.word(w);
    }
    // Tries fillers and last words in turn. The counters are 32 bits wide because a 16-bit one
    // would wrap to 0 before reaching 0x10000 and the loop would not end.
    for (std::uint32_t filler = 0; filler < 0x10000; ++filler) {
        words[253] = static_cast<std::uint16_t>(filler);
        for (std::uint32_t last = 0; last < 0x10000; ++last) {
            words[254] = static_cast<std::uint16_t>(last);
            // The checksum word is made right for Poker/Ardent here, so a sector that also passes
            // the DSP check below holds for both.
            words[255] = scandeck::SectorChecksum(CpuFamily::PokerArdent, words.data(), 255);
            if (scandeck::sectorVerifies(CpuFamily::Dsp, words.data())) {
                // Only these three words differ from what the module already holds, so the rest of
                // the sector needs no writing back.
                for (std::size_t w = 253; w < 256; ++w) {
                    module.setWord(w, words[w]);
                }
                return;
            }
        }
    }
    // FAIL returns from the function, which must therefore be void; the calling test would still
    // carry on.
    FAIL() << "no sector valid for both variants found";
}

// Closes as many sectors as the list has entries, from sector 0 on; later sectors keep what the
// builder gave them.
ModuleBuilder moduleOf(const std::vector<CpuFamily>& sectorFamilies) {
    ModuleBuilder module;
    // The script goes in first: changing words after closeSector would leave a checksum that no
    // longer fits them.
    module.setScript(60);
    for (std::size_t s = 0; s < sectorFamilies.size(); ++s) {
        closeSector(module, s, sectorFamilies[s]);
    }
    return module;
}

} // namespace

TEST(VerifyModule, SummarisesTheSectorsInATechniciansWords) {
    const CpuFamily P = CpuFamily::PokerArdent;
    const CpuFamily D = CpuFamily::Dsp;
    const CpuFamily N = CpuFamily::None;
    struct Case {
        std::vector<CpuFamily> sectors;
        // Bytes handed to the verifier, which can be fewer than the builder made, to act as a
        // cut-off file.
        std::size_t size;
        ChecksumSummary summary;
        std::string text;
    };
    // The wording depends on the counts: a family or "neither" with no sectors is left out of the
    // mixed and incomplete sentences. One missing byte is enough to lose a sector, as 4095 bytes
    // hold 7 full ones.
    const std::vector<Case> cases = {
        {{D, D, D, D, D, D, D, D}, 4096, throughout({D}), "Checksums: DSP in 8 of 8 sectors"},
        {{P, P, P, P, P, P, P, P},
         4096,
         throughout({P}),
         "Checksums: Poker/Ardent in 8 of 8 sectors"},
        {{P, P, D, P, N, P, D, P},
         4096,
         kMixed,
         "Checksums: mixed \u2014 Poker/Ardent in 5, DSP in 2, neither in 1 of 8 sectors"},
        {{D, D, D, D, D, D, D, P},
         4096,
         kMixed,
         "Checksums: mixed \u2014 Poker/Ardent in 1, DSP in 7 of 8 sectors"},
        {{N, N, N, N, N, N, N, N},
         4096,
         kNeither,
         "Checksums: neither Poker/Ardent nor DSP in any of 8 sectors"},
        {{D, D, D, D, D, D, D, D},
         4095,
         kIncomplete,
         "Checksums: only 7 of 8 sectors present in full \u2014 DSP in 7"},
        {{P, N},
         1100,
         kIncomplete,
         "Checksums: only 2 of 8 sectors present in full \u2014 Poker/Ardent in 1, neither in 1"},
        {{}, 511, kIncomplete, "Checksums: not checked, the file holds no full sector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::uint8_t> bytes = moduleOf(c.sectors).bytes();
        const auto verification =
            scandeck::verifyModule(scandeck::ModuleImage(bytes.data(), c.size));
        // Only full sectors of 512 bytes get a verdict: 1100 bytes give 2, and 511 give 0.
        EXPECT_EQ(verification.sectors.size(), std::min<std::size_t>(c.size / 512, 8));
        EXPECT_EQ(scandeck::summarizeVerification(verification), c.summary);
        EXPECT_EQ(scandeck::describeVerification(verification), c.text);
    }
}

// Tests the upper limit of eight, which the table above only reaches with its 4096 bytes and does
// not pass.
TEST(VerifyModule, OnlyTheFirstEightSectorsOfALongerFileCount) {
    ModuleBuilder module(10);
    module.checksum(CpuFamily::Dsp);
    const auto bytes = module.bytes();
    const auto verification = scandeck::verifyModule(scandeck::ModuleImage(bytes));
    EXPECT_EQ(verification.sectors.size(), 8u);
    EXPECT_EQ(scandeck::summarizeVerification(verification), throughout({CpuFamily::Dsp}));
}

// The family of the whole module is what the sectors have in common: {Poker/Ardent, DSP} in sector
// 0 and {DSP} in the other seven leave DSP. The sentence then counts sector 0 as a DSP sector,
// giving 8 of 8.
TEST(VerifyModule, ASectorValidForBothCountsForEitherFamily) {
    ModuleBuilder module =
        moduleOf({CpuFamily::PokerArdent, CpuFamily::Dsp, CpuFamily::Dsp, CpuFamily::Dsp,
                  CpuFamily::Dsp, CpuFamily::Dsp, CpuFamily::Dsp, CpuFamily::Dsp});
    // Runs after moduleOf because it replaces the checksum word that closeSector put into sector
    // 0.
    makeSectorValidForBoth(module);
    const auto bytes = module.bytes();
    const auto verification = scandeck::verifyModule(scandeck::ModuleImage(bytes));
    EXPECT_EQ(verification.sectors[0], familiesOf({CpuFamily::PokerArdent, CpuFamily::Dsp}));
    EXPECT_EQ(scandeck::summarizeVerification(verification), throughout({CpuFamily::Dsp}));
    EXPECT_EQ(scandeck::describeVerification(verification), "Checksums: DSP in 8 of 8 sectors");
    EXPECT_TRUE(scandeck::isConsistent(scandeck::summarizeVerification(verification)));
}

TEST(VerifyModule, OnlyOneFamilyThroughoutIsConsistent) {
    EXPECT_TRUE(scandeck::isConsistent(throughout({CpuFamily::PokerArdent})));
    EXPECT_TRUE(scandeck::isConsistent(throughout({CpuFamily::Dsp})));
    EXPECT_TRUE(scandeck::isConsistent(throughout({CpuFamily::PokerArdent, CpuFamily::Dsp})));
    EXPECT_FALSE(scandeck::isConsistent(kMixed));
    EXPECT_FALSE(scandeck::isConsistent(kNeither));
    EXPECT_FALSE(scandeck::isConsistent(kIncomplete));
}

// Sectors that hold for both families, which real modules seldom have, made up as verdicts.
TEST(VerifyModule, SectorsThatHoldForBothAreNamedInTheVerdict) {
    const FamilySet P = familiesOf({CpuFamily::PokerArdent});
    const FamilySet D = familiesOf({CpuFamily::Dsp});
    // B has the bits of both families and N has none, so the four constants cover the possible
    // verdicts for two families.
    const FamilySet B = P | D;
    const FamilySet N;
    struct Case {
        std::vector<FamilySet> sectors;
        ChecksumSummary summary;
        std::string text;
        std::vector<std::string> words;
    };
    // A sector valid for both is counted once, under "both", when the verdict is mixed: 1 + 3 + 2
    // + 2 makes 8. In the last case both sectors hold for Poker/Ardent, yet two sectors are too
    // few for a consistent verdict.
    const std::vector<Case> cases = {
        {{B, B, B, B, B, B, B, B},
         throughout({CpuFamily::PokerArdent, CpuFamily::Dsp}),
         "Checksums: Poker/Ardent and DSP alike in 8 of 8 sectors",
         {"both", "both", "both", "both", "both", "both", "both", "both"}},
        {{N, B, D, P, B, N, D, D},
         kMixed,
         "Checksums: mixed \u2014 Poker/Ardent in 1, DSP in 3, both in 2, neither in 2 of 8 "
         "sectors",
         {"neither", "both", "dsp", "poker-ardent", "both", "neither", "dsp", "dsp"}},
        {{B, P},
         kIncomplete,
         "Checksums: only 2 of 8 sectors present in full \u2014 Poker/Ardent in 1, both in 1",
         {"both", "poker-ardent"}},
    };
    // Chooses which name of a family familySetWord returns for a set with one member; the full and
    // the empty set come out as "both" and "neither".
    const auto commandLineName = [](const scandeck::ChecksumFamily& family) {
        return family.commandLineName;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const scandeck::ModuleVerification verification{c.sectors};
        EXPECT_EQ(scandeck::summarizeVerification(verification), c.summary);
        EXPECT_EQ(scandeck::describeVerification(verification), c.text);
        std::vector<std::string> words;
        for (const FamilySet& sector : c.sectors) {
            words.push_back(scandeck::familySetWord(sector, commandLineName));
        }
        EXPECT_EQ(words, c.words);
    }
}
