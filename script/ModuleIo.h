#pragma once

#include "ModuleLayout.h"
#include "ScriptTable.h"
#include "SectorChecksum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scandeck {

/// The seven header words of the last successful load; all zero before the first.
using ModuleHeader = std::array<std::uint16_t, layout::kHeaderWords>;

/// Looks up the description of an ID text (the catalogue in the editor).
using DescribeFn = std::function<std::string(std::string_view idText)>;

/// What a load did.
struct LoadOutcome {
    /// False when the data lacks the signature: the table is empty, header untouched.
    bool accepted = false;
    /// Version text (UTF-8) to show; meaningful only when accepted.
    std::string versionText;
    /// Whether the data ended before the scan met a terminator or its bound.
    bool truncated = false;
};

/// Header words 0 - 6 at the start of `data`; bytes that `data` lacks read as zero.
ModuleHeader readModuleHeader(const std::uint8_t* data, std::size_t size);

/// Empties `table`, tests the signature and, when present, scans the slots into rows (with
/// descriptions from `describe`), selects row 0 and captures the header with its word 2 set to
/// the row count. Never reads past `size` bytes of `data`.
LoadOutcome LoadScriptFromModule(const std::uint8_t* data, std::size_t size, ScriptTable& table,
                                 ModuleHeader& header, const DescribeFn& describe);

/// A 4096-byte module of `header`, the first 248 rows of `table` and checksums for `family`.
/// Throws ConversionError for the first row text that is no valid number.
std::vector<std::uint8_t> BuildModuleImage(const ScriptTable& table, const ModuleHeader& header,
                                           CpuFamily family);

} // namespace scandeck
