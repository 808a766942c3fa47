#include "KernelDriverCheck.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace scandeck {
namespace {

namespace fs = std::filesystem;

constexpr unsigned long kIdeClass = 0x0101;
constexpr unsigned long kSecondaryNativeMode = 0x04;

// The "class" file holds the class code, subclass and programming interface: "0x010180".
std::optional<unsigned long> classCodeOf(const fs::path& device) {
    std::ifstream file(device / "class");
    std::string text;
    if (!(file >> text)) {
        return std::nullopt;
    }
    try {
        return std::stoul(text, nullptr, 16);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> secondaryChannelRefusal(const std::string& sysfsRoot) {
    const fs::path devices = fs::path(sysfsRoot) / "bus" / "pci" / "devices";
    std::error_code error;
    fs::directory_iterator entries(devices, error);
    if (error) {
        return "cannot tell whether a kernel driver drives channel 0x170-0x177: " +
               devices.string() + ": " + error.message();
    }
    for (const auto& entry : entries) {
        const auto classCode = classCodeOf(entry.path());
        if (!classCode || (*classCode >> 8) != kIdeClass ||
            (*classCode & kSecondaryNativeMode) != 0) {
            continue;
        }
        std::error_code linkError;
        const fs::path driver = fs::read_symlink(entry.path() / "driver", linkError);
        if (linkError) {
            continue;
        }
        return "channel 0x170-0x177 is driven by kernel driver " + driver.filename().string() +
               " (" + entry.path().filename().string() + ")";
    }
    return std::nullopt;
}

} // namespace scandeck
