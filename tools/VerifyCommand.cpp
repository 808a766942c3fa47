#include "JsonText.h"
#include "ModuleInput.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "ToolCommands.h"

#include <algorithm>
#include <iostream>

int runVerifyCommand(const std::vector<std::string>& args) {
    std::string error;
    const auto parsed = parseToolArguments(args, {"--json"}, error);
    if (!parsed) {
        printError("verify: " + error);
        return kExitFailure;
    }
    if (parsed->files.empty()) {
        printError("verify needs at least one FILE");
        return kExitFailure;
    }
    int exitCode = kExitOk;
    std::vector<std::string> jsonEntries;
    for (const std::string& file : parsed->files) {
        const auto bytes = readModuleBytes(file, scandeck::layout::kModuleBytes, error);
        if (!bytes) {
            printError(error);
            jsonEntries.push_back("{\"file\":" + jsonString(file) +
                                  ",\"error\":" + jsonString(error) + "}");
            exitCode = kExitFailure;
            continue;
        }
        const auto verification = scandeck::verifyModule(bytes->data(), bytes->size());
        if (!scandeck::isConsistent(scandeck::summarizeVerification(verification))) {
            exitCode = std::max(exitCode, kExitChecksumsInconsistent);
        }
        if (parsed->json) {
            jsonEntries.push_back("{\"file\":" + jsonString(file) +
                                  ",\"checksums\":" + verificationJson(verification) + "}");
        } else {
            std::cout << file << ": " << scandeck::describeVerification(verification) << '\n';
        }
    }
    if (parsed->json) {
        std::string out = "[";
        for (std::size_t i = 0; i < jsonEntries.size(); ++i) {
            out += (i > 0 ? "," : "") + jsonEntries[i];
        }
        std::cout << out << "]\n";
    }
    return exitCode;
}
