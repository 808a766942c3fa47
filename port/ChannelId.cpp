#include "ChannelId.h"

#include "HexDigits.h"

namespace scandeck {
namespace {

// Exactly `count` lower-case hexadecimal digits, as the kernel's "%0Nx" writes them.
std::optional<std::uint64_t> fixedHex(std::string_view text, std::size_t count) {
    if (text.size() != count) {
        return std::nullopt;
    }
    return parseHexDigits(text, HexLetters::LowerCase);
}

} // namespace

bool isPciAddress(std::string_view text) {
    // The kernel writes "%04x:%02x:%02x.%d", so a domain past four digits never starts with 0.
    const std::size_t domainEnd = text.find(':');
    if (domainEnd == std::string_view::npos || domainEnd < 4 || domainEnd > 8 ||
        (domainEnd > 4 && text.front() == '0')) {
        return false;
    }
    const std::string_view rest = text.substr(domainEnd);
    if (rest.size() != 8 || rest[0] != ':' || rest[3] != ':' || rest[6] != '.') {
        return false;
    }
    const auto device = fixedHex(rest.substr(4, 2), 2);
    const char function = rest[7];
    return fixedHex(text.substr(0, domainEnd), domainEnd).has_value() &&
           fixedHex(rest.substr(1, 2), 2).has_value() && device.has_value() && *device < 0x20 &&
           function >= '0' && function <= '7';
}

std::optional<ChannelIdParts> parseChannelId(std::string_view id) {
    // One digit: a channel needs a command-block BAR of its own and a function has six, so no
    // function has ten channels; the helper names at most three (VT6421).
    const std::size_t slash = id.find('/');
    if (slash == std::string_view::npos || !isPciAddress(id.substr(0, slash)) ||
        id.size() != slash + 2 || id.back() < '0' || id.back() > '9') {
        return std::nullopt;
    }
    return ChannelIdParts{std::string(id.substr(0, slash)), static_cast<unsigned>(id.back() - '0')};
}

bool isChannelId(std::string_view id) {
    return parseChannelId(id).has_value();
}

} // namespace scandeck
