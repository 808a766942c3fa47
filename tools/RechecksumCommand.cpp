#include "ModuleFile.h"
#include "ModuleImage.h"
#include "ModuleInput.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "SectorChecksum.h"
#include "ToolCommands.h"

#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<scandeck::CpuFamily> familyNamed(const std::string& name) {
    if (name == "poker-ardent") {
        return scandeck::CpuFamily::PokerArdent;
    }
    if (name == "dsp") {
        return scandeck::CpuFamily::Dsp;
    }
    return std::nullopt;
}

} // namespace

int runRechecksumCommand(const std::vector<std::string>& args, [[maybe_unused]] std::ostream& out,
                         std::ostream& err) {
    const scandeck::Result<ToolArguments> parsed = parseToolArguments(args, {"--family", "-o"});
    if (!parsed) {
        printError(err, "rechecksum: " + parsed.error());
        return kExitFailure;
    }
    if (parsed->files.size() != 1 || !parsed->family || !parsed->output) {
        printError(err, "rechecksum needs FILE, --family poker-ardent|dsp and -o OUT");
        return kExitFailure;
    }
    const auto family = familyNamed(*parsed->family);
    if (!family) {
        printError(err, "rechecksum: unknown family '" + *parsed->family +
                            "' (use poker-ardent or dsp)");
        return kExitFailure;
    }
    const std::string& file = parsed->files.front();
    // One byte more than a module tells a longer file from a module.
    scandeck::Result<ModuleFileHead> head =
        readModuleFile(file, scandeck::layout::kModuleBytes + 1);
    if (!head) {
        printError(err, head.error());
        return kExitFailure;
    }
    if (!scandeck::hasModuleSize(head->fileSize)) {
        printError(err, file + ": " + scandeck::describeModuleSize(head->fileSize));
        return kExitFailure;
    }
    scandeck::ModuleImage& image = head.value().image;
    image.rechecksum(*family);
    const scandeck::Status written = scandeck::writeFileSafely(*parsed->output, image.bytes());
    if (!written) {
        printError(err, *parsed->output + ": " + written.error());
        return kExitFailure;
    }
    return kExitOk;
}
