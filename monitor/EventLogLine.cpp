/*
 * Joins both texts as they are and adds no line end.
 */
#include "EventLogLine.h"

namespace scandeck {

std::string formatLogLine(const std::string& timeText, const std::string& message) {
    return timeText + " - " + message;
}

} // namespace scandeck
