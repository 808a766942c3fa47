#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scandeck {

/// `text` as a JSON string literal, quotes included; control characters (C0, DEL and C1) are
/// escaped and bytes that are no valid UTF-8 become U+FFFD.
std::string jsonString(std::string_view text);

/// A JSON array of the string literals of `items`.
std::string jsonStringArray(const std::vector<std::string>& items);

} // namespace scandeck
