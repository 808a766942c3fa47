#pragma once

#include <string>

namespace scandeck {

/// One event-log line: the time of day text, " - ", the message.
std::string formatLogLine(const std::string& timeText, const std::string& message);

} // namespace scandeck
