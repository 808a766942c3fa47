#pragma once

#include "RunReport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scandeck {

/// A script step's ID and description, from the module a record is read with.
struct StepInfo {
    std::string id;
    std::string description;
};

/// The steps' names from the module given with --module; none without one.
struct StepNames {
    /// Whether a module was given.
    bool fromModule = false;
    /// The module's rows, by step.
    std::vector<StepInfo> rows;

    /// The row of `step`, or nothing when the module has no such row (or there is no module).
    const StepInfo* find(std::uint8_t step) const {
        return step < rows.size() ? &rows[step] : nullptr;
    }
};

/// The report as plain text for a terminal: the record's span, each self-scan with its steps
/// and the changes of the Error register. Texts from files are made terminal-safe.
std::string reportText(const RunReport& report, const std::string& recordName,
                       const StepNames& names);

/// The same report as one JSON object.
std::string reportJson(const RunReport& report, const std::string& recordName,
                       const StepNames& names);

} // namespace scandeck
