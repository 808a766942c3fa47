/*
 * Looks up INI values through a parsed copy of the file that is kept between reads. Each lookup
 * first compares the file's stamp with that of the copy, parses again if needed, then searches by
 * folded section and key. A failed refresh leaves the copy empty and yields the caller's default.
 */
#include "IniFile.h"

#include "FileStamp.h"
#include "IniText.h"
#include "TextEncoding.h"

#include <optional>

namespace scandeck {

struct IniFile::Cache {
    std::optional<FileStamp> parsedStamp;
    IniSections sections;

    /// Brings the parsed copy up to the file as it is now; false when it cannot be read.
    bool refresh(const std::string& path) {
        const std::optional<FileStamp> current = regularFileStamp(path);
        if (!current) {
            drop();
            return false;
        }
        // An equal stamp is not enough for a recently modified file, which is parsed again.
        if (parsedStamp == current && !modifiedRecently(*current)) {
            return true;
        }
        // Dropped before reading, so a failed read leaves no old values behind.
        drop();
        std::string bytes;
        std::optional<FileStamp> read = readRegularFile(path, bytes);
        if (!read) {
            return false;
        }
        sections = parseIniText(decodeWindowsText(bytes));
        // The stamp that came with these bytes, since the file may have changed after `current`
        // was taken.
        parsedStamp = read;
        return true;
    }

    void drop() {
        parsedStamp.reset();
        sections.clear();
    }
};

IniFile::IniFile(std::string path) : m_path(std::move(path)), m_cache(std::make_unique<Cache>()) {}

// Defaulted here, where Cache is complete, as unique_ptr needs to delete it.
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    // A moved-from reader has no cache of its own and reads the file afresh.
    Cache scratch;
    Cache& cache = m_cache ? *m_cache : scratch;
    if (!cache.refresh(m_path)) {
        return std::string(defaultValue);
    }
    const auto found = cache.sections.find(foldCase(section));
    if (found == cache.sections.end()) {
        return std::string(defaultValue);
    }
    const auto entry = found->second.find(foldCase(key));
    if (entry == found->second.end()) {
        return std::string(defaultValue);
    }
    // A key with an empty value returns that, not the default.
    return entry->second;
}

} // namespace scandeck
