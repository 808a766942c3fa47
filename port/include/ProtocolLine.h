#pragma once

#include <string>
#include <string_view>

namespace scandeck {

/// `text` as one line of the helper's output: escapeControlCharacters, which leaves no line
/// break, control character or lone backslash in it, so that a reason taken from sysfs cannot
/// break the protocol's line or reach a terminal as an escape sequence.
std::string reasonLine(std::string_view text);

/// The first line that refuses a channel for `reason`: the refusal prefix and reasonLine(reason),
/// cut after its last whole character or escape that leaves room for "..." when it would be
/// longer than portprotocol::kLongestFirstLine, so that the editor takes it and shows why.
std::string refusalLine(std::string_view reason);

/// Text that came through one of the helper's lines, as the editor shows it: made safe once
/// more, with the helper's escapes kept, since a second doubling would show each of them with
/// two backslashes.
std::string shownHelperText(std::string_view text);

} // namespace scandeck
