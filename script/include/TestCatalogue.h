#pragma once

#include "IniFile.h"
#include "Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scandeck {

/// The test catalogue: descriptions and row colours keyed by a row's ID text, read from the
/// catalogue file as it is at the moment of each lookup.
class TestCatalogue {
public:
    /// A catalogue on the file at `path`; nothing is opened or checked here.
    explicit TestCatalogue(std::string path);

    /// Description for `idText` from "SELFSCAN TESTS" under "00" + its last two characters;
    /// empty when absent. Never fails.
    std::string LookUpDescription(std::string_view idText) const;

    /// Colour 0x00BBGGRR for `idText` from "TESTS COLOR" ("0xFFFFFF" when absent), or no colour
    /// for an empty value. Fails with the conversion error's message naming the value when it
    /// is no colour number.
    Result<std::optional<std::uint32_t>> LookUpColor(std::string_view idText) const;

    /// The file this catalogue reads.
    const std::string& path() const { return m_ini.path(); }

private:
    IniFile m_ini;
};

/// Key of `idText` in "SELFSCAN TESTS": "00" followed by its last two characters (or all of it).
std::string descriptionKey(std::string_view idText);

} // namespace scandeck
