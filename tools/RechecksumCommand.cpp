#include "ByteOrder.h"
#include "ModuleFile.h"
#include "ModuleInput.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "SectorChecksum.h"
#include "ToolCommands.h"

#include <array>
#include <iostream>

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

// Only word 255 of each sector changes; the rest of the image is copied as it is.
void rechecksum(std::vector<std::uint8_t>& image, scandeck::CpuFamily family) {
    using namespace scandeck::layout;
    for (std::size_t s = 0; s < kSectorCount; ++s) {
        const std::size_t sectorByte = s * kSectorWords * 2;
        std::array<std::uint16_t, kSectorWords> words{};
        for (std::size_t w = 0; w < kSectorWords; ++w) {
            words[w] = scandeck::readLe16(image.data(), sectorByte + w * 2);
        }
        scandeck::writeLe16(image.data(), sectorByte + kChecksumWord * 2,
                            scandeck::SectorChecksum(family, words.data(), kChecksumWord));
    }
}

} // namespace

int runRechecksumCommand(const std::vector<std::string>& args) {
    std::string error;
    const auto parsed = parseToolArguments(args, {"--family", "-o"}, error);
    if (!parsed) {
        printError("rechecksum: " + error);
        return kExitFailure;
    }
    if (parsed->files.size() != 1 || !parsed->family || !parsed->output) {
        printError("rechecksum needs FILE, --family poker-ardent|dsp and -o OUT");
        return kExitFailure;
    }
    const auto family = familyNamed(*parsed->family);
    if (!family) {
        printError("rechecksum: unknown family '" + *parsed->family +
                   "' (use poker-ardent or dsp)");
        return kExitFailure;
    }
    const std::string& file = parsed->files.front();
    // One byte more than a module tells a longer file from a module.
    scandeck::Result<ModuleFileHead> head =
        readModuleFile(file, scandeck::layout::kModuleBytes + 1);
    if (!head) {
        printError(head.error());
        return kExitFailure;
    }
    if (!scandeck::hasModuleSize(head->fileSize)) {
        printError(file + ": " + scandeck::describeModuleSize(head->fileSize));
        return kExitFailure;
    }
    std::vector<std::uint8_t>& bytes = head.value().bytes;
    rechecksum(bytes, *family);
    const scandeck::FileWriteResult written = scandeck::writeFileSafely(*parsed->output, bytes);
    if (!written.ok) {
        printError(*parsed->output + ": " + written.error);
        return kExitFailure;
    }
    return kExitOk;
}
