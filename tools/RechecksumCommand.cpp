#include "ChecksumFamilies.h"
#include "ModuleFile.h"
#include "ModuleImage.h"
#include "ModuleInput.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "SectorChecksum.h"
#include "ToolCommands.h"

#include <string>
#include <vector>

int runRechecksumCommand(const std::vector<std::string>& args, [[maybe_unused]] std::ostream& out,
                         std::ostream& err) {
    const scandeck::Result<ToolArguments> parsed = parseToolArguments(args, {"--family", "-o"});
    if (!parsed) {
        printError(err, "rechecksum: " + parsed.error());
        return kExitFailure;
    }
    if (parsed->files.size() != 1 || !parsed->family || !parsed->output) {
        printError(err, "rechecksum needs FILE, --family " + scandeck::commandLineFamilyChoice() +
                            " and -o OUT");
        return kExitFailure;
    }
    const scandeck::ChecksumFamily* family = scandeck::familyOnCommandLine(*parsed->family);
    if (family == nullptr) {
        printError(err, "rechecksum: unknown family '" + *parsed->family + "' (use " +
                            scandeck::commandLineFamilyList() + ")");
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
    image.rechecksum(family->family);
    const scandeck::Status written = scandeck::writeFileSafely(*parsed->output, image.bytes());
    if (!written) {
        printError(err, *parsed->output + ": " + written.error());
        return kExitFailure;
    }
    return kExitOk;
}
