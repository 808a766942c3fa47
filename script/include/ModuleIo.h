#pragma once

#include "ModuleImage.h"
#include "Result.h"
#include "ScriptTable.h"
#include "SectorChecksum.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scandeck {

/// Looks up the description of an ID text (the catalogue in the editor).
using DescribeFn = std::function<std::string(std::string_view idText)>;

/// The script of a module file as a load reads it.
struct ModuleScript {
    /// The rows the scan reached, captioned by their index, terminator row included.
    std::vector<ScriptRow> rows;
    /// Header words 0 - 6 of the data with word 2 set to the row count; bytes the data lacks
    /// read as zero.
    ModuleHeader header{};
    /// Version text (UTF-8): bytes 6 - 13 up to the first zero byte, those the data holds.
    std::string versionText;
    /// Whether the data ended before the scan met a terminator or its bound.
    bool truncated = false;
};

/// What a load that took the data tells about it.
struct LoadOutcome {
    /// Version text (UTF-8) to show.
    std::string versionText;
    /// Whether the data ended before the scan met a terminator or its bound.
    bool truncated = false;
};

/// Scans the slots of `image` into rows (with descriptions from `describe`); fails when it
/// does not begin with the signature.
Result<ModuleScript> readModuleScript(const ModuleImage& image, const DescribeFn& describe);

/// Reads the script of `data` and, when it has the signature and at least one whole entry,
/// puts its rows into `table` in place of the old ones, selects row 0 and captures the header
/// with its word 2 set to the row count. Fails when the data lacks the signature or holds no
/// whole entry: the table, its marks and selection and the header are then exactly as they
/// were. Never reads past `size` bytes of `data`.
Result<LoadOutcome> LoadScriptFromModule(const std::uint8_t* data, std::size_t size,
                                         ScriptTable& table, ModuleHeader& header,
                                         const DescribeFn& describe);

/// A 4096-byte module of `header`, the first 248 rows of `table` and checksums for `family`.
/// Fails with the conversion failure of the first row text that is no valid number.
Result<std::vector<std::uint8_t>> BuildModuleImage(const ScriptTable& table,
                                                   const ModuleHeader& header, CpuFamily family);

} // namespace scandeck
