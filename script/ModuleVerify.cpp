/*
 * Tests the full sectors of an image against the known checksum families and puts the result into
 * words. verifyModule() gives one set of families per sector, the summary reduces those sets to
 * one verdict, and the description picks its sentence by that verdict, adding counts where the
 * sectors disagree or some are not there in full. Bit f of a set stands for entry f of
 * kChecksumFamilies, so the loops over families rely on that table's order. The last two functions
 * judge a file by its length alone.
 */
#include "ModuleVerify.h"

#include "ModuleLayout.h"

#include <map>

namespace scandeck {
namespace {

FamilySet sectorFamilies(const ModuleImage& image, std::size_t s) {
    FamilySet families;
    // A sector may hold for several families or for none, so a match does not end the loop.
    for (std::size_t f = 0; f < kFamilyCount; ++f) {
        families[f] = image.sectorVerifies(s, kChecksumFamilies[f].family);
    }
    return families;
}

std::string_view windowName(const ChecksumFamily& family) {
    return family.windowName;
}

// The families that every sector holds.
FamilySet commonFamilies(const ModuleVerification& verification) {
    FamilySet common;
    // Starting from the full set lets each sector strike out the families it lacks: {A, B} and {A}
    // leave {A}. With no sectors the full set would come back, so the caller checks their number
    // first.
    common.set();
    for (const FamilySet& sector : verification.sectors) {
        common &= sector;
    }
    return common;
}

// The window names of `families` as a sentence lists them, each pair joined by `last`:
// "Poker/Ardent and DSP".
std::string nameList(const FamilySet& families, const char* last) {
    std::string text;
    std::size_t left = families.count();
    for (std::size_t f = 0; f < kFamilyCount; ++f) {
        if (!families[f]) {
            continue;
        }
        // Counted down before use, so `left` is the number of names still to come. Of three names,
        // the first is followed by a comma (2 left), the second by `last` (1 left) and the third
        // by nothing.
        --left;
        text += std::string(kChecksumFamilies[f].windowName) + (left == 0   ? ""
                                                                : left == 1 ? last
                                                                            : ", ");
    }
    return text;
}

// The sort order of the breakdown: single families in the table's order, then sets of several,
// then the sectors that hold for none.
struct BreakdownOrder {
    bool operator()(const FamilySet& a, const FamilySet& b) const {
        const auto rank = [](const FamilySet& set) {
            const std::size_t count = set.count();
            // One family ranks 0, several rank by their count, and none ranks above the largest
            // possible count, which puts it last.
            return count == 0 ? kFamilyCount + 1 : count == 1 ? 0 : count;
        };
        if (rank(a) != rank(b)) {
            return rank(a) < rank(b);
        }
        for (std::size_t f = 0; f < kFamilyCount; ++f) {
            if (a[f] != b[f]) {
                // Between sets of equal rank, the first family in which they differ decides, and
                // the set that has it goes first. Equal sets fall through to false, which lets the
                // map treat them as one key.
                return a[f];
            }
        }
        return false;
    }
};

// "Poker/Ardent in 5, DSP in 2, neither in 1": only the kinds that occur, in a fixed order.
std::string breakdown(const ModuleVerification& verification) {
    std::map<FamilySet, std::size_t, BreakdownOrder> counts;
    for (const FamilySet& sector : verification.sectors) {
        // A sector counts once, under its exact set: one that holds for two families adds to
        // neither single family's count.
        ++counts[sector];
    }
    std::string text;
    for (const auto& [families, count] : counts) {
        text += (text.empty() ? "" : ", ") + familySetWord(families, windowName) + " in " +
                std::to_string(count);
    }
    return text;
}

} // namespace

ModuleVerification verifyModule(const ModuleImage& image) {
    ModuleVerification verification;
    for (std::size_t s = 0; s < image.fullSectorCount(); ++s) {
        // Sectors are appended in order, so the index is the sector number and the size is the
        // number of full sectors, which the summary relies on.
        verification.sectors.push_back(sectorFamilies(image, s));
    }
    return verification;
}

ChecksumSummary summarizeVerification(const ModuleVerification& verification) {
    using Kind = ChecksumSummary::Kind;
    // This test has to come first, as the verdicts below speak for all eight sectors.
    if (verification.sectors.size() < layout::kSectorCount) {
        return {Kind::Incomplete, {}};
    }
    const FamilySet common = commonFamilies(verification);
    if (common.any()) {
        return {Kind::Consistent, common};
    }
    // No family is common to all sectors here, so a single match is enough for Mixed: seven
    // sectors of one family and one of none end up here too.
    for (const FamilySet& sector : verification.sectors) {
        if (sector.any()) {
            return {Kind::Mixed, {}};
        }
    }
    return {Kind::Neither, {}};
}

bool isConsistent(const ChecksumSummary& summary) {
    return summary.kind == ChecksumSummary::Kind::Consistent;
}

std::string familySetWord(const FamilySet& families,
                          std::string_view (*nameOf)(const ChecksumFamily& family)) {
    if (families.none()) {
        return "neither";
    }
    // If the table had just one family, the full set would be that family, and the count test lets
    // its name through.
    if (families.all() && kFamilyCount > 1) {
        return kFamilyCount == 2 ? "both" : "all";
    }
    std::string word;
    for (std::size_t f = 0; f < kFamilyCount; ++f) {
        if (families[f]) {
            word += (word.empty() ? "" : "+") + std::string(nameOf(kChecksumFamilies[f]));
        }
    }
    return word;
}

std::string describeVerification(const ModuleVerification& verification) {
    const std::string ofAll = " of " + std::to_string(layout::kSectorCount) + " sectors";
    const ChecksumSummary summary = summarizeVerification(verification);
    const std::string inAll = " in " + std::to_string(layout::kSectorCount) + ofAll;
    switch (summary.kind) {
    case ChecksumSummary::Kind::Consistent:
        // A single name uses no joiner, so an empty one will do.
        if (summary.families.count() == 1) {
            return "Checksums: " + nameList(summary.families, "") + inAll;
        }
        return "Checksums: " + nameList(summary.families, " and ") + " alike" + inAll;
    case ChecksumSummary::Kind::Mixed:
        return "Checksums: mixed \u2014 " + breakdown(verification) + ofAll;
    case ChecksumSummary::Kind::Neither: {
        FamilySet every;
        every.set();
        return "Checksums: neither " + nameList(every, " nor ") + " in any" + ofAll;
    }
    case ChecksumSummary::Kind::Incomplete:
        break;
    }
    // Only Incomplete leaves the switch without returning.
    const std::size_t present = verification.sectors.size();
    // With no sectors the breakdown would be empty and the sentence below would stop at its dash.
    if (present == 0) {
        return "Checksums: not checked, the file holds no full sector";
    }
    return "Checksums: only " + std::to_string(present) + ofAll + " present in full \u2014 " +
           breakdown(verification);
}

bool hasModuleSize(std::uint64_t fileBytes) {
    return fileBytes == layout::kModuleBytes;
}

std::string describeModuleSize(std::uint64_t fileBytes) {
    if (hasModuleSize(fileBytes)) {
        return {};
    }
    // Only a length of 1 takes the singular, so an empty file gives "0 bytes; a module has 4096".
    return std::to_string(fileBytes) + (fileBytes == 1 ? " byte" : " bytes") + "; a module has " +
           std::to_string(layout::kModuleBytes);
}

} // namespace scandeck
