#include "ModuleVerify.h"

#include "ModuleLayout.h"

namespace scandeck {
namespace {

SectorFamilies sectorFamilies(const ModuleImage& image, std::size_t s) {
    const bool poker = image.sectorVerifies(s, CpuFamily::PokerArdent);
    const bool dsp = image.sectorVerifies(s, CpuFamily::Dsp);
    if (poker && dsp) {
        return SectorFamilies::Both;
    }
    if (poker) {
        return SectorFamilies::PokerArdent;
    }
    return dsp ? SectorFamilies::Dsp : SectorFamilies::Neither;
}

struct SectorCounts {
    std::size_t pokerOnly = 0;
    std::size_t dspOnly = 0;
    std::size_t both = 0;
    std::size_t neither = 0;
    std::size_t poker() const { return pokerOnly + both; }
    std::size_t dsp() const { return dspOnly + both; }
};

SectorCounts countSectors(const ModuleVerification& verification) {
    SectorCounts counts;
    for (const SectorFamilies f : verification.sectors) {
        switch (f) {
        case SectorFamilies::PokerArdent:
            ++counts.pokerOnly;
            break;
        case SectorFamilies::Dsp:
            ++counts.dspOnly;
            break;
        case SectorFamilies::Both:
            ++counts.both;
            break;
        case SectorFamilies::Neither:
            ++counts.neither;
            break;
        }
    }
    return counts;
}

// "Poker/Ardent in 5, DSP in 2, neither in 1": only the kinds that occur, in a fixed order.
std::string breakdown(const SectorCounts& counts) {
    std::string text;
    const auto add = [&text](std::size_t n, const char* what) {
        if (n == 0) {
            return;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += what;
        text += " in " + std::to_string(n);
    };
    add(counts.pokerOnly, "Poker/Ardent");
    add(counts.dspOnly, "DSP");
    add(counts.both, "both");
    add(counts.neither, "neither");
    return text;
}

} // namespace

ModuleVerification verifyModule(const ModuleImage& image) {
    ModuleVerification verification;
    for (std::size_t s = 0; s < image.fullSectorCount(); ++s) {
        verification.sectors.push_back(sectorFamilies(image, s));
    }
    return verification;
}

ChecksumSummary summarizeVerification(const ModuleVerification& verification) {
    if (verification.sectors.size() < layout::kSectorCount) {
        return ChecksumSummary::Incomplete;
    }
    const SectorCounts counts = countSectors(verification);
    const std::size_t all = layout::kSectorCount;
    if (counts.poker() == all && counts.dsp() == all) {
        return ChecksumSummary::EitherFamily;
    }
    if (counts.poker() == all) {
        return ChecksumSummary::PokerArdent;
    }
    if (counts.dsp() == all) {
        return ChecksumSummary::Dsp;
    }
    return counts.neither == all ? ChecksumSummary::Neither : ChecksumSummary::Mixed;
}

bool isConsistent(ChecksumSummary summary) {
    return summary == ChecksumSummary::PokerArdent || summary == ChecksumSummary::Dsp ||
           summary == ChecksumSummary::EitherFamily;
}

std::string describeVerification(const ModuleVerification& verification) {
    const SectorCounts counts = countSectors(verification);
    const std::string ofAll = " of " + std::to_string(layout::kSectorCount) + " sectors";
    switch (summarizeVerification(verification)) {
    case ChecksumSummary::PokerArdent:
        return "Checksums: Poker/Ardent in " + std::to_string(counts.poker()) + ofAll;
    case ChecksumSummary::Dsp:
        return "Checksums: DSP in " + std::to_string(counts.dsp()) + ofAll;
    case ChecksumSummary::EitherFamily:
        return "Checksums: Poker/Ardent and DSP alike in " + std::to_string(counts.both) + ofAll;
    case ChecksumSummary::Mixed:
        return "Checksums: mixed \u2014 " + breakdown(counts) + ofAll;
    case ChecksumSummary::Neither:
        return "Checksums: neither Poker/Ardent nor DSP in any" + ofAll;
    case ChecksumSummary::Incomplete:
        break;
    }
    const std::size_t present = verification.sectors.size();
    if (present == 0) {
        return "Checksums: not checked, the file holds no full sector";
    }
    return "Checksums: only " + std::to_string(present) + ofAll + " present in full \u2014 " +
           breakdown(counts);
}

bool hasModuleSize(std::uint64_t fileBytes) {
    return fileBytes == layout::kModuleBytes;
}

std::string describeModuleSize(std::uint64_t fileBytes) {
    if (hasModuleSize(fileBytes)) {
        return {};
    }
    return std::to_string(fileBytes) + (fileBytes == 1 ? " byte" : " bytes") + "; a module has " +
           std::to_string(layout::kModuleBytes);
}

} // namespace scandeck
