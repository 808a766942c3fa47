#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace scandeck {

/// Reads strings from an INI file the way the Windows profile functions do. Each read reflects
/// the file as it is at that moment; an unchanged file is not parsed again.
class IniFile {
public:
    /// A reader of the file at `path`; nothing is opened or checked here.
    explicit IniFile(std::string path);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    /// Value of `key` in `section` (both matched without regard to case), decoded to UTF-8;
    /// `defaultValue` when the file, the section or the key is missing or unreadable.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    /// The file this reader reads.
    const std::string& path() const { return m_path; }

private:
    struct Cache;
    std::string m_path;
    std::unique_ptr<Cache> m_cache;
};

} // namespace scandeck
