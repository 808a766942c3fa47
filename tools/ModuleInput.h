#pragma once

#include "ModuleImage.h"
#include "ModuleVerify.h"
#include "Result.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace scandeck {

/// The head of a module file as a command reads it.
struct ModuleFileHead {
    /// The file's first bytes, at most as many as asked for, as the words of a module.
    ModuleImage image;
    /// The size of the whole file in bytes.
    std::uint64_t fileSize = 0;
};

/// The first `maxBytes` of the module file at `path` and its size, or a one-line reason that
/// names the file when it cannot be read or lacks the signature.
Result<ModuleFileHead> readModuleFile(const std::string& path, std::size_t maxBytes);

/// Prints "scandeck-tool: " + `message` to `err` as one line, escaped for the terminal.
void printError(std::ostream& err, const std::string& message);

/// Short name of a summary for JSON and scripts: "poker-ardent", "dsp", "mixed", ...
std::string summaryName(const ChecksumSummary& summary);

/// Short names of the sector verdicts: "poker-ardent", "dsp", "both", "neither".
std::vector<std::string> sectorNames(const ModuleVerification& verification);

/// The verification part of a JSON report: {"summary": ..., "text": ..., "sectors": [...]}.
std::string verificationJson(const ModuleVerification& verification);

} // namespace scandeck
