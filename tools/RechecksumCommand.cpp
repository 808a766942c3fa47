/*
 * Recomputes the checksums of one module for a chosen family and writes the result to the file
 * given with -o. Arguments, family, signature and size are checked before the image is changed,
 * and writing comes last, so input that is refused leads to no write. Failures are reported on err
 * and return kExitFailure; success prints nothing.
 */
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

namespace scandeck {

int runRechecksumCommand(const std::vector<std::string>& args, [[maybe_unused]] std::ostream& out,
                         std::ostream& err) {
    const Result<ToolArguments> parsed = parseToolArguments(args, {"--family", "-o"});
    if (!parsed) {
        printError(err, "rechecksum: " + parsed.error());
        return kExitFailure;
    }
    // Past this check there is exactly one file and both options hold a value, which the
    // dereferences below rely on.
    if (parsed->files.size() != 1 || !parsed->family || !parsed->output) {
        printError(err,
                   "rechecksum needs FILE, --family " + commandLineFamilyChoice() + " and -o OUT");
        return kExitFailure;
    }
    const ChecksumFamily* family = familyOnCommandLine(*parsed->family);
    if (family == nullptr) {
        printError(err, "rechecksum: unknown family '" + *parsed->family + "' (use " +
                            commandLineFamilyList() + ")");
        return kExitFailure;
    }
    const std::string& file = parsed->files.front();
    // One byte more than a module tells a longer file from a module.
    Result<ModuleFileHead> head = readModuleFile(file, layout::kModuleBytes + 1);
    if (!head) {
        printError(err, head.error());
        return kExitFailure;
    }
    // Tests the size of the whole file, not of the part read, so the image written below is a
    // complete module.
    if (!hasModuleSize(head->fileSize)) {
        printError(err, file + ": " + describeModuleSize(head->fileSize));
        return kExitFailure;
    }
    ModuleImage& image = head.value().image;
    // Changes the copy in memory only; the input file keeps its bytes unless OUT names it too.
    image.rechecksum(family->family);
    const Status written = writeFileSafely(*parsed->output, image.bytes());
    if (!written) {
        printError(err, *parsed->output + ": " + written.error());
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace scandeck
