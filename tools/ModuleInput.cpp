#include "ModuleInput.h"

#include "EscapedText.h"
#include "JsonText.h"
#include "ModuleFile.h"

#include <ostream>

scandeck::Result<ModuleFileHead> readModuleFile(const std::string& path, std::size_t maxBytes) {
    const scandeck::Result<scandeck::FileHead> read = scandeck::readFileHead(path, maxBytes);
    if (!read) {
        return scandeck::failure(path + ": " + read.error(), read.systemError());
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

namespace {

std::string_view commandLineName(const scandeck::ChecksumFamily& family) {
    return family.commandLineName;
}

} // namespace

std::string summaryName(const scandeck::ChecksumSummary& summary) {
    using Kind = scandeck::ChecksumSummary::Kind;
    switch (summary.kind) {
    case Kind::Consistent:
        return summary.families.count() == 1
                   ? scandeck::familySetWord(summary.families, commandLineName)
                   : "either";
    case Kind::Mixed:
        return "mixed";
    case Kind::Neither:
        return "neither";
    case Kind::Incomplete:
        break;
    }
    return "incomplete";
}

std::vector<std::string> sectorNames(const scandeck::ModuleVerification& verification) {
    std::vector<std::string> names;
    for (const scandeck::FamilySet& families : verification.sectors) {
        names.push_back(scandeck::familySetWord(families, commandLineName));
    }
    return names;
}

std::string verificationJson(const scandeck::ModuleVerification& verification) {
    return "{\"summary\":" +
           jsonString(summaryName(scandeck::summarizeVerification(verification))) +
           ",\"text\":" + jsonString(scandeck::describeVerification(verification)) +
           ",\"sectors\":" + jsonStringArray(sectorNames(verification)) + "}";
}
