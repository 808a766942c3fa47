#include "PciFunctionFiles.h"

#include "ByteOrder.h"
#include "HexDigits.h"

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace scandeck {
namespace {

// Flags of struct resource that the kernel shows in the third column of `resource`.
constexpr std::uint64_t kIoResource = 0x100;
constexpr std::uint64_t kResourceDisabled = 0x10000000;
constexpr std::uint64_t kResourceUnset = 0x20000000;

// A sysfs attribute is one page at most; `resource` of a bridge is the longest we read.
constexpr std::size_t kTextFileLimit = 4096;
// Vendor, device and command register: bytes 0-5 of configuration space, readable by anyone.
constexpr std::size_t kConfigHeaderBytes = 6;

std::string functionFile(const std::string& address, const char* name) {
    return std::string(kPciDevicesFolder) + "/" + address + "/" + name;
}

// Lower-case hexadecimal digits, as the kernel writes them.
std::optional<std::uint64_t> kernelHex(std::string_view digits) {
    return parseHexDigits(digits, HexLetters::LowerCase);
}

// "0x" and exactly `digits` lower-case hexadecimal digits, as the kernel's "0x%0Nx" writes.
std::optional<std::uint64_t> fixedHex(std::string_view text, std::size_t digits) {
    if (text.size() != digits + 2 || text.substr(0, 2) != "0x") {
        return std::nullopt;
    }
    return kernelHex(text.substr(2));
}

Failure unparsable(const SysfsAccess& sysfs, const std::string& path, const std::string& why) {
    return failure("cannot understand " + sysfs.fullPath(path) + ": " + why);
}

// The whole text of a sysfs attribute, which ends in a new line; one that does not was cut short.
Result<std::string> readTextFile(const SysfsAccess& sysfs, const std::string& path) {
    auto text = sysfs.readFile(path, kTextFileLimit);
    if (!text) {
        return text;
    }
    if (text->empty() || text->back() != '\n') {
        return unparsable(sysfs, path, "it ends before its last line is complete");
    }
    return text;
}

// One line of `resource`: "0x00000000000001f0 0x00000000000001f7 0x0000000000000110".
std::optional<PciBar> parseResourceLine(std::string_view line) {
    constexpr std::size_t kField = 18;
    if (line.size() != 3 * kField + 2 || line[kField] != ' ' || line[2 * kField + 1] != ' ') {
        return std::nullopt;
    }
    const auto start = fixedHex(line.substr(0, kField), 16);
    const auto end = fixedHex(line.substr(kField + 1, kField), 16);
    const auto flags = fixedHex(line.substr(2 * kField + 2, kField), 16);
    if (!start || !end || !flags) {
        return std::nullopt;
    }
    return PciBar{*start, *end, *flags};
}

} // namespace

std::string classCodeText(std::uint32_t classCode) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", static_cast<unsigned>(classCode));
    return text;
}

bool PciBar::holdsIoPorts() const {
    return (flags & kIoResource) != 0 && (flags & (kResourceDisabled | kResourceUnset)) == 0 &&
           start != 0 && end >= start;
}

Result<std::uint32_t> readClassCode(const SysfsAccess& sysfs, const std::string& address) {
    const std::string path = functionFile(address, "class");
    const auto text = readTextFile(sysfs, path);
    if (!text) {
        return text.failure();
    }
    // "0x010180\n"
    const auto code = fixedHex(std::string_view(*text).substr(0, text->size() - 1), 6);
    if (!code) {
        return unparsable(sysfs, path, "it holds no class code");
    }
    return static_cast<std::uint32_t>(*code);
}

Result<PciConfigHeader> readConfigHeader(const SysfsAccess& sysfs, const std::string& address) {
    const std::string path = functionFile(address, "config");
    const auto bytes = sysfs.readFile(path, kConfigHeaderBytes);
    if (!bytes) {
        return bytes.failure();
    }
    if (bytes->size() < kConfigHeaderBytes) {
        return unparsable(sysfs, path,
                          "it gave " + std::to_string(bytes->size()) + " of the first " +
                              std::to_string(kConfigHeaderBytes) + " bytes");
    }
    // Configuration space is little-endian: vendor at 0, device at 2, command at 4.
    const auto* config = reinterpret_cast<const std::uint8_t*>(bytes->data());
    const PciConfigHeader header{readLe16(config, 0), readLe16(config, 2), readLe16(config, 4)};
    // A function that is gone or cannot answer reads as all ones.
    if (header.vendor == 0xffff || header.vendor == 0x0000) {
        return unparsable(sysfs, path,
                          "the function does not answer (vendor 0x" +
                              std::string(header.vendor == 0 ? "0000" : "ffff") + ")");
    }
    return header;
}

Result<PciBars> readBars(const SysfsAccess& sysfs, const std::string& address) {
    const std::string path = functionFile(address, "resource");
    const auto text = readTextFile(sysfs, path);
    if (!text) {
        return text.failure();
    }
    PciBars bars;
    std::size_t lineStart = 0;
    std::size_t index = 0;
    while (lineStart < text->size()) {
        const std::size_t lineEnd = text->find('\n', lineStart);
        const auto bar =
            parseResourceLine(std::string_view(*text).substr(lineStart, lineEnd - lineStart));
        if (!bar) {
            return unparsable(sysfs, path,
                              "line " + std::to_string(index + 1) +
                                  " is not \"start end flags\" in hexadecimal");
        }
        if (index < bars.size()) {
            bars[index] = *bar;
        }
        ++index;
        lineStart = lineEnd + 1;
    }
    if (index < bars.size()) {
        return unparsable(sysfs, path,
                          "it lists " + std::to_string(index) + " of the " +
                              std::to_string(bars.size()) + " BARs");
    }
    return bars;
}

Result<std::optional<std::string>> readDriverName(const SysfsAccess& sysfs,
                                                  const std::string& address) {
    const std::string path = functionFile(address, "driver");
    auto target = sysfs.readLink(path);
    if (!target || !target->has_value()) {
        return target;
    }
    // "../../../bus/pci/drivers/ata_piix"
    const std::string& link = **target;
    const std::size_t slash = link.find_last_of('/');
    const std::string name = slash == std::string::npos ? link : link.substr(slash + 1);
    if (name.empty()) {
        return unparsable(sysfs, path, "the link names no driver");
    }
    return std::optional<std::string>(name);
}

} // namespace scandeck
