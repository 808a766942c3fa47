#pragma once

#include <cstdint>
#include <string>

namespace scandeck {

/// Names of the ATA status bits set in `status`, highest bit first, separated by blanks.
std::string statusBitNames(std::uint8_t status);

/// Names of the ATA error bits set in `error`, highest bit first, separated by blanks.
std::string errorBitNames(std::uint8_t error);

} // namespace scandeck
