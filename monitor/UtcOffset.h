#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace scandeck {

/// How far local time is ahead of UTC at `seconds` after the epoch, in minutes; none when the
/// system cannot tell.
std::optional<std::int32_t> utcOffsetMinutes(std::time_t seconds);

} // namespace scandeck
