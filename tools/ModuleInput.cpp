#include "ModuleInput.h"

#include "EscapedText.h"
#include "JsonText.h"
#include "ModuleFile.h"

#include <ostream>

scandeck::Result<ModuleFileHead> readModuleFile(const std::string& path, std::size_t maxBytes) {
    const scandeck::Result<scandeck::FileHead> read = scandeck::readFileHead(path, maxBytes);
    if (!read) {
        return scandeck::failure(path + ": " + read.error());
    }
    ModuleFileHead head{scandeck::ModuleImage(read->bytes), read->fileSize};
    if (!head.image.hasSignature()) {
        return scandeck::failure(path +
                                 ": not a script module (it does not begin with AA 55 1A 00)");
    }
    return head;
}

void printError(std::ostream& err, const std::string& message) {
    err << "scandeck-tool: " << scandeck::escapeControlCharacters(message) << '\n';
}

std::string summaryName(scandeck::ChecksumSummary summary) {
    using scandeck::ChecksumSummary;
    switch (summary) {
    case ChecksumSummary::PokerArdent:
        return "poker-ardent";
    case ChecksumSummary::Dsp:
        return "dsp";
    case ChecksumSummary::EitherFamily:
        return "either";
    case ChecksumSummary::Mixed:
        return "mixed";
    case ChecksumSummary::Neither:
        return "neither";
    case ChecksumSummary::Incomplete:
        break;
    }
    return "incomplete";
}

std::vector<std::string> sectorNames(const scandeck::ModuleVerification& verification) {
    using scandeck::SectorFamilies;
    std::vector<std::string> names;
    for (const SectorFamilies f : verification.sectors) {
        switch (f) {
        case SectorFamilies::PokerArdent:
            names.emplace_back("poker-ardent");
            break;
        case SectorFamilies::Dsp:
            names.emplace_back("dsp");
            break;
        case SectorFamilies::Both:
            names.emplace_back("both");
            break;
        case SectorFamilies::Neither:
            names.emplace_back("neither");
            break;
        }
    }
    return names;
}

std::string verificationJson(const scandeck::ModuleVerification& verification) {
    return "{\"summary\":" +
           jsonString(summaryName(scandeck::summarizeVerification(verification))) +
           ",\"text\":" + jsonString(scandeck::describeVerification(verification)) +
           ",\"sectors\":" + jsonStringArray(sectorNames(verification)) + "}";
}
