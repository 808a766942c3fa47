#pragma once

#include "TempFolder.h"
#include "Utf16File.h"

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace scandeck::testing {

using testing_files::TempFolder;

/// Gives the file at `path` a modification time long past, as a catalogue untouched for years has.
inline void setOldModificationTime(const std::string& path, std::time_t seconds = 1'000'000'000) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

} // namespace scandeck::testing
