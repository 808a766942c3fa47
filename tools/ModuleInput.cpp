#include "ModuleInput.h"

#include "JsonText.h"
#include "ModuleFile.h"
#include "ShownText.h"

#include <ostream>

namespace scandeck {

Result<ModuleFileHead> readModuleFile(const std::string& path, std::size_t maxBytes) {
    const Result<FileHead> read = readFileHead(path, maxBytes);
    if (!read) {
        // The system error is passed on beside the new text, so adding the path does not lose the
        // cause.
        return failure(path + ": " + read.error(), read.systemError());
    }
    ModuleFileHead head{ModuleImage(read->bytes), read->fileSize};
    if (!head.image.hasSignature()) {
        return failure(path + ": not a script module (it does not begin with AA 55 1A 00)");
    }
    return head;
}

void printError(std::ostream& err, const std::string& message) {
    err << "scandeck-tool: " << shownText(message) << '\n';
}

namespace {

std::string_view commandLineName(const ChecksumFamily& family) {
    return family.commandLineName;
}

} // namespace

std::string summaryName(const ChecksumSummary& summary) {
    using Kind = ChecksumSummary::Kind;
    switch (summary.kind) {
    case Kind::Consistent:
        // When the sectors fit more than one family, no single name would be right, hence
        // "either".
        return summary.families.count() == 1 ? familySetWord(summary.families, commandLineName)
                                             : "either";
    case Kind::Mixed:
        return "mixed";
    case Kind::Neither:
        return "neither";
    case Kind::Incomplete:
        // Leaves the switch for the return at the end, so that the function gives a value on every
        // path.
        break;
    }
    return "incomplete";
}

std::vector<std::string> sectorNames(const ModuleVerification& verification) {
    std::vector<std::string> names;
    // Names follow the order of the sectors, so a position in the list is the sector's index.
    for (const FamilySet& families : verification.sectors) {
        names.push_back(familySetWord(families, commandLineName));
    }
    return names;
}

std::string verificationJson(const ModuleVerification& verification) {
    return "{\"summary\":" + jsonString(summaryName(summarizeVerification(verification))) +
           ",\"text\":" + jsonString(describeVerification(verification)) +
           ",\"sectors\":" + jsonStringArray(sectorNames(verification)) + "}";
}

} // namespace scandeck
