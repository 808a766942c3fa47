/*
 * Takes the offset in force at the given instant from localtime_r: 7200 seconds gives 120.
 */
#include "UtcOffset.h"

namespace scandeck {

std::optional<std::int32_t> utcOffsetMinutes(std::time_t seconds) {
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(local.tm_gmtoff / 60);
}

} // namespace scandeck
