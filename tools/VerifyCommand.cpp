#include "JsonText.h"
#include "ModuleInput.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "ShownText.h"
#include "ToolCommands.h"

#include <algorithm>
#include <ostream>

namespace scandeck {

int runVerifyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Result<ToolArguments> parsed = parseToolArguments(args, {"--json"});
    if (!parsed) {
        printError(err, "verify: " + parsed.error());
        return kExitFailure;
    }
    if (parsed->files.empty()) {
        printError(err, "verify needs at least one FILE");
        return kExitFailure;
    }
    int exitCode = kExitOk;
    std::vector<std::string> jsonEntries;
    for (const std::string& file : parsed->files) {
        // One byte more than a module tells a longer file from a module.
        const Result<ModuleFileHead> head = readModuleFile(file, layout::kModuleBytes + 1);
        if (!head) {
            printError(err, head.error());
            jsonEntries.push_back("{\"file\":" + jsonString(file) +
                                  ",\"error\":" + jsonString(head.error()) + "}");
            exitCode = kExitFailure;
            continue;
        }
        // Only a file of exactly a module's size is a module as the drive takes it; the
        // checksums of the sectors it holds are reported all the same.
        const std::string size = describeModuleSize(head->fileSize);
        const auto verification = verifyModule(head->image);
        if (!size.empty() || !isConsistent(summarizeVerification(verification))) {
            exitCode = std::max(exitCode, kExitChecksumsInconsistent);
        }
        if (parsed->json) {
            jsonEntries.push_back("{\"file\":" + jsonString(file) +
                                  ",\"bytes\":" + std::to_string(head->fileSize) +
                                  (size.empty() ? "" : ",\"size\":" + jsonString(size)) +
                                  ",\"checksums\":" + verificationJson(verification) + "}");
        } else {
            out << shownText(file) << ": " << (size.empty() ? "" : size + ". ")
                << describeVerification(verification) << '\n';
        }
    }
    if (parsed->json) {
        std::string list = "[";
        for (std::size_t i = 0; i < jsonEntries.size(); ++i) {
            list += (i > 0 ? "," : "") + jsonEntries[i];
        }
        out << list << "]\n";
    }
    return exitCode;
}

} // namespace scandeck
