#include "UtcOffset.h"

namespace scandeck {

std::optional<std::int32_t> utcOffsetMinutes(std::time_t seconds) {
    // The local fields read back as if they were UTC differ from the instant by the offset.
    std::tm local{};
    if (localtime_s(&local, &seconds) != 0) {
        return std::nullopt;
    }
    const std::time_t asUtc = _mkgmtime(&local);
    if (asUtc == -1) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>((asUtc - seconds) / 60);
}

} // namespace scandeck
