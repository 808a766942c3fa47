#pragma once

#include "TempFolder.h"
#include "Utf16File.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

namespace scandeck::testing {

using testing_files::TempFolder;

/// Gives the file at `path` a modification time long past, as a catalogue untouched for years has.
inline void setOldModificationTime(const std::string& path, std::time_t seconds = 1'000'000'000) {
    // The file clock's epoch differs between systems; the time is set as an age from now.
    using std::chrono::system_clock;
    const auto age = system_clock::now() - system_clock::from_time_t(seconds);
    const auto when = std::filesystem::file_time_type::clock::now() -
                      std::chrono::duration_cast<std::filesystem::file_time_type::duration>(age);
    std::error_code error;
    std::filesystem::last_write_time(path, when, error);
    ASSERT_FALSE(error) << path << ": " << error.message();
}

} // namespace scandeck::testing
